/*
 * Provides the review tests with a window over files of their own, and with builders for those
 * files. Constructing the rig points the profile folder, the patient path and the string table,
 * all process-wide, into a scratch folder; the destructor undoes this. The window does not exist
 * until open() is called, so whatever it reads while opening, such as a stored layout or another
 * patient path, has to be in place before that. The static builders return pieces of XML that
 * patient() and study() wrap in a root element and store, and the last two methods read the
 * window's lists back.
 */
#pragma once

#include "platformgui/QtTestApp.h"
#include "platform/ScratchFolder.h"
#include "reporting/ImageViewRig.h"

#include "foundation/KvzTString.h"
#include "platform/ProfileStore.h"
#include "platform/gui/GuiMessagePump.h"
#include "studyreview/CStudyreviewWnd.h"
#include "sysutil/kvzPath.h"

#include <QImage>
#include <QWidget>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

// The texts of the review, each a format of its own.
inline constexpr const char* kReviewStrings = "studyreview.patientnamecol=Patient\n"
                                              "studyreview.examdatefld=Date\n"
                                              "studyreview.examtypefld=Exam\n"
                                              "studyreview.layoutoption=Single\n"
                                              "studyreview.layoutoptionstitle=Layout\n"
                                              "studyreview.transferbutton=Transfer\n"
                                              "studyreview.clearbutton=Clear\n"
                                              "studyreview.deletebutton=Delete\n"
                                              "studyreview.fullscreenbutton=Full\n"
                                              "studyreview.availablespace=Free %.2f\n"
                                              "studyreview.unabletocheck=Unable to check\n"
                                              "studyreview.queuesize=Queue empty\n"
                                              "studyreview.imgmgtgroup=Images\n"
                                              "studyreview.patientnamefld=Name: %s\n"
                                              "studyreview.patientidfld=ID: %s\n"
                                              "studyreview.patientdobfld=Born: %s\n"
                                              "studyreview.sizebytesformat=Queue %.0f %s\n"
                                              "studyreview.sizeformat=Queue %.1f %s\n"
                                              "studyreview.deletequeueconfirm=Delete the queue?\n"
                                              "studyreview.deleteconfirm=Delete the patients too?\n"
                                              "studyreview.deletefailed=Could not delete %s\n";

// Red is in the lowest byte: 0x00102030 is red 48, green 32, blue 16. All four are dark, which
// lets tests find the light text by brightness.
inline constexpr unsigned long kReviewColours[4] = {0x00400000, 0x00102030, 0x00003000, 0x00000040};

// A date and time of a study record.
struct StudyTime {
    // Three numbers are enough: {2026, 3, 1} means ten o'clock on that day.
    int year, month, day, hour = 10, minute = 0, second = 0;
};

// A main window that records the messages, a patient store, a profile and
// the texts in a scratch folder, and the review window over them.
class ReviewRig {
public:
    ReviewRig()
    {
        platform::ProfileStore::setFolder(scratch.path() / "profile");
        // The stored path ends with a slash, whereas patient() returns folders without one.
        kvzPath::setPath(kvzPath::PatientInfo, (scratch.path() / "patients").wstring() + L"/");
        std::filesystem::create_directories(scratch.path() / "patients");
        KvzTString::loadStringTable(scratch.write("strings.txt", kReviewStrings));
        // Its children paint only while it is shown.
        main->ShowWindow(SW_SHOW);
    }
    ~ReviewRig()
    {
        // The window goes first, because it still sends a message to the main window while it is
        // destroyed. For a test that never opened it, or has already reset it, this does nothing.
        review.reset();
        KvzTString::unloadStringTable();
        kvzPath::setPath(kvzPath::PatientInfo, L"");
        platform::ProfileStore::setFolder({});
    }

    void open()
    {
        review = std::make_unique<CStudyreviewWnd>();
        // A failed assertion leaves only this function; the calling test or fixture carries on.
        ASSERT_TRUE(review->CreateWnd(&*main, kReviewColours));
    }

    // A patient folder under the store with its record; no record when
    // record is empty.
    std::filesystem::path patient(const std::string& folder, const std::string& record) const
    {
        const std::filesystem::path path = scratch.path() / "patients" / folder;
        std::filesystem::create_directories(path);
        // An empty record still leaves the folder behind, which gives a patient without
        // patient.xml.
        if (!record.empty())
            scratch.store("patients/" + folder + "/patient.xml", "<patient>" + record + "</patient>");
        return path;
    }
    static std::string person(const std::string& name, const std::string& id, const std::string& dob = "")
    {
        // The texts go into the XML unescaped, so they must not contain an ampersand or an angle
        // bracket. An empty name still yields an empty Name element.
        return "<Name>" + name + "</Name><MasterID>" + id + "</MasterID>" + dob;
    }
    static std::string timeElement(const char* tag, const StudyTime& t)
    {
        // Numbers are written without leading zeros, so May becomes month 5. The tag is the
        // caller's choice: DOB in a patient record, time in a study record.
        return std::string("<") + tag + " year=\"" + std::to_string(t.year) + "\" month=\"" + std::to_string(t.month) +
               "\" day=\"" + std::to_string(t.day) + "\" hour=\"" + std::to_string(t.hour) + "\" minute=\"" +
               std::to_string(t.minute) + "\" second=\"" + std::to_string(t.second) + "\"/>";
    }
    // A study folder with its record and that many pictures.
    static std::filesystem::path study(const std::filesystem::path& patientFolder, const std::string& folder,
                                       const std::string& record, int pictures = 1,
                                       const std::string& rootAttributes = "")
    {
        const std::filesystem::path path = patientFolder / folder;
        std::filesystem::create_directories(path);
        // The attributes follow the word study directly, so a text that is not empty has to begin
        // with a space.
        if (!record.empty())
            std::ofstream(path / "study.xml") << "<study" << rootAttributes << ">" << record << "</study>";
        // The files are named image0.png, image1.png and so on; a count of 0 leaves a study
        // without pictures.
        for (int i = 0; i < pictures; ++i)
            picture(path / ("image" + std::to_string(i) + ".png"));
        return path;
    }
    static std::string studyRecord(const std::string& id, const StudyTime& t, const std::string& examType = "Abdomen")
    {
        return "<ID>" + id + "</ID>" + timeElement("time", t) + "<exam_type>" + examType + "</exam_type>";
    }
    static void picture(const std::filesystem::path& file, QRgb colour = 0xFF808080)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        image.save(QString::fromStdString(file.string()), "PNG");
    }
    static std::wstring folderText(const std::filesystem::path& path) { return path.wstring(); }

    // The study list's folder column from the top.
    std::vector<std::wstring> studyFolders() const
    {
        // Reads through review, so the window must have been opened.
        std::vector<std::wstring> folders;
        for (int row = 0; row < review->StudyList().GetItemCount(); ++row)
            folders.push_back(review->StudyList().GetItemText(row, CStudyreviewWnd::kFolderColumn));
        return folders;
    }
    // The row of the selected study, or -1 when there is none.
    int selectedStudy() const { return review->StudyList().GetNextItem(-1, LVNI_SELECTED); }

    // The order of these members matters. The application comes first because no widget may be
    // created without it, and review comes last so that it is destroyed before the main window,
    // the pump and the folder it uses.
    QApplication& app = qtTestApp();
    ScratchFolder scratch;
    std::optional<GuiMessagePump> pump{std::in_place};
    std::optional<RecordingMainWindow> main{std::in_place};
    std::unique_ptr<CStudyreviewWnd> review;
};
