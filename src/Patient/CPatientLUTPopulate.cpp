#include "Patient/CPatientLUT.h"

#include "Patient/Patient.h"
#include "Patient/PatientFolders.h"
#include "foundation/CEntity.h"

#include "platform/FileName.h"

#include <array>
#include <filesystem>
#include <system_error>
#include <cwctype>
#include <ctime>
#include <random>
#include <string>

namespace {

// 30 male, then 30 female generic first names.
constexpr std::array<const wchar_t*, 60> kPopulateFirstNames = {
    L"James",   L"John",    L"Robert",  L"Michael",  L"William", L"David",    L"Richard",  L"Joseph",
    L"Thomas",  L"Charles", L"Daniel",  L"Matthew",  L"Anthony", L"Mark",     L"Donald",   L"Steven",
    L"Paul",    L"Andrew",  L"Joshua",  L"Kenneth",  L"Kevin",   L"Brian",    L"George",   L"Edward",
    L"Ronald",  L"Timothy", L"Jason",   L"Jeffrey",  L"Ryan",    L"Jacob",    L"Mary",     L"Patricia",
    L"Jennifer", L"Linda",  L"Elizabeth", L"Barbara", L"Susan",  L"Jessica",  L"Sarah",    L"Karen",
    L"Nancy",   L"Lisa",    L"Betty",   L"Margaret", L"Sandra",  L"Ashley",   L"Kimberly", L"Emily",
    L"Donna",   L"Michelle", L"Dorothy", L"Carol",   L"Amanda",  L"Melissa",  L"Deborah",  L"Stephanie",
    L"Rebecca", L"Sharon",  L"Laura",   L"Cynthia",
};

constexpr std::array<const wchar_t*, 100> kPopulateSurnames = {
    L"Smith",     L"Johnson",  L"Williams", L"Brown",    L"Jones",     L"Garcia",   L"Miller",   L"Davis",
    L"Rodriguez", L"Martinez", L"Hernandez", L"Lopez",   L"Gonzalez",  L"Wilson",   L"Anderson", L"Thomas",
    L"Taylor",    L"Moore",    L"Jackson",  L"Martin",   L"Lee",       L"Perez",    L"Thompson", L"White",
    L"Harris",    L"Sanchez",  L"Clark",    L"Ramirez",  L"Lewis",     L"Robinson", L"Walker",   L"Young",
    L"Allen",     L"King",     L"Wright",   L"Scott",    L"Torres",    L"Nguyen",   L"Hill",     L"Flores",
    L"Green",     L"Adams",    L"Nelson",   L"Baker",    L"Hall",      L"Rivera",   L"Campbell", L"Mitchell",
    L"Carter",    L"Roberts",  L"Gomez",    L"Phillips", L"Evans",     L"Turner",   L"Diaz",     L"Parker",
    L"Cruz",      L"Edwards",  L"Collins",  L"Reyes",    L"Stewart",   L"Morris",   L"Morales",  L"Murphy",
    L"Cook",      L"Rogers",   L"Gutierrez", L"Ortiz",   L"Morgan",    L"Cooper",   L"Peterson", L"Bailey",
    L"Reed",      L"Kelly",    L"Howard",   L"Ramos",    L"Kim",       L"Cox",      L"Ward",     L"Richardson",
    L"Watson",    L"Brooks",   L"Chavez",   L"Wood",     L"James",     L"Bennett",  L"Gray",     L"Mendoza",
    L"Ruiz",      L"Hughes",   L"Price",    L"Alvarez",  L"Castillo",  L"Sanders",  L"Patel",    L"Myers",
    L"Long",      L"Ross",     L"Foster",   L"Jimenez",
};

constexpr std::array<const wchar_t*, 4> kPopulateSexCodes = {L"F", L"M", L"O", L""};

constexpr int kPopulateAgeDays = 36500;

// One field's draws: never the index drawn the time before.
class PopulateDraw {
public:
    int next(std::mt19937& generator, int size)
    {
        int index = static_cast<int>(generator() % static_cast<unsigned>(size));
        while (size > 1 && index == m_last)
            index = static_cast<int>(generator() % static_cast<unsigned>(size));
        m_last = index;
        return index;
    }

private:
    int m_last = -1;
};

std::wstring populateUpper(std::wstring text)
{
    for (wchar_t& ch : text)
        ch = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)));
    return text;
}

bool populateFolderTaken(const std::wstring& id)
{
    std::error_code error;
    const std::wstring folder = CreatePatientPath(id, false);
    return !folder.empty() && std::filesystem::exists(platform::toPath(folder), error);
}

} // namespace

void CPatientLUT::Populate(int count)
{
    std::mt19937 generator(static_cast<unsigned>(std::time(nullptr)));
    PopulateDraw surnames, middleNames, firstNames, sexes, ages;
    for (int i = 0; i < count; ++i) {
        CEntity patient(L"patient");
        // Identifiers made within one millisecond are alike: the later ones
        // get a suffix, so each draw is a patient of its own.
        std::wstring id = Patient::GeneratePatientID();
        for (int suffix = 2; populateFolderTaken(id); ++suffix)
            id = Patient::GeneratePatientID() + L"_" + std::to_wstring(suffix);
        patient.SetValue(L"MasterID", CEntityValue(id));
        patient.SetValue(L"ID", CEntityValue(id));
        const std::wstring last = populateUpper(kPopulateSurnames[surnames.next(generator, kPopulateSurnames.size())]);
        const std::wstring middle =
            populateUpper(kPopulateFirstNames[middleNames.next(generator, kPopulateFirstNames.size())]);
        const std::wstring first =
            populateUpper(kPopulateFirstNames[firstNames.next(generator, kPopulateFirstNames.size())]);
        patient.SetValue(L"LastName", CEntityValue(last));
        patient.SetValue(L"MiddleName", CEntityValue(middle));
        patient.SetValue(L"FirstName", CEntityValue(first));
        std::wstring name = last + L", " + first + L" " + middle;
        if (name == L",  ")
            name.clear();
        patient.SetValue(L"Name", CEntityValue(name));
        patient.SetValue(L"Sex", CEntityValue(std::wstring(kPopulateSexCodes[sexes.next(generator, 4)])));
        const COleDateTime today = COleDateTime::GetCurrentTime();
        const COleDateTime dob = COleDateTime(today.GetYear(), today.GetMonth(), today.GetDay(), 0, 0, 0) -
                                 static_cast<double>(ages.next(generator, kPopulateAgeDays));
        patient.SetValueDateTime(L"DOB", dob, 1, 0, 0);
        const std::wstring folder = CreatePatientPath(id, true);
        if (folder.empty())
            continue;
        patient.Save((folder + L"patient.xml").c_str());
        AddRecord(patient, patient, L"", true);
    }
}
