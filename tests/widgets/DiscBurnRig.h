#pragma once

#include "platform/ScratchFolder.h"
#include "platform/VideoProbe.h"
#include "StudyPictures.h"
#include "platformgui/QtTestApp.h"

#include "commonui/CStatusBurning.h"
#include "commonui/LocalizedText.h"
#include "foundation/KvzTString.h"
#include "platform/DriveTable.h"
#include "platform/disc/SimulatedDiscKit.h"
#include "platform/Utf8.h"
#include "platform/gui/MessageBox.h"
#include "widgets/CFileQueue.h"
#include "widgets/disc/CStarDiscBurn.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <deque>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Drives D and E in a scratch folder, a simulated disc writer whose medium
// is an image file, the burner's texts, a fixed clock (the first reading
// 5 March 2014 14:07:02, every later one 14:07:09) and the message boxes
// answered from a list.
class DiscBurnRig {
public:
    DiscBurnRig()
    {
        qtTestApp();
        d = (scratch.path() / "D").string();
        e = (scratch.path() / "E").string();
        cd = (scratch.path() / "CD").string();
        std::filesystem::create_directories(d);
        std::filesystem::create_directories(e);
        std::filesystem::create_directories(cd);
        scratch.store("sys/proc/self/mounts", "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " + d + " ext4 rw 0 0\n/dev/sdc1 "
                                                  + e + " vfat rw 0 0\n");
        platform::DriveTable::setSystemRoot((scratch.path() / "sys").string());
        KvzTString::loadStringTable(scratch.store("strings.txt", kTexts).wstring());

        disc = (scratch.path() / "disc.iso").string();
        platform::SimulatedDrive drive;
        drive.address = {1, 0, 2, 0};
        drive.root = cd;
        drive.imageFile = disc;
        state->drives.push_back(drive);
        CStarDiscBurn::SetDiscKitFactory([state = state] { return std::make_unique<platform::SimulatedDiscKit>(state); });
        CStarDiscBurn::SetClock([this] {
            std::tm time{};
            time.tm_year = 114;
            time.tm_mon = 2;
            time.tm_mday = 5;
            time.tm_wday = 3;
            time.tm_hour = 14;
            time.tm_min = 7;
            time.tm_sec = clockReadings++ == 0 ? 2 : 9;
            return time;
        });
        previous = platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& request) {
            std::lock_guard lock(mutex);
            boxes.push_back(request);
            if (onBox)
                onBox(request);
            if (answers.empty())
                return IDOK;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~DiscBurnRig()
    {
        platform::gui::setMessageBoxAnswerer(previous);
        CStarDiscBurn::SetDiscKitFactory({});
        CStarDiscBurn::SetClock({});
        CStarDiscBurn::SetGeneratePDFCallback({});
        KvzTString::unloadStringTable();
        platform::DriveTable::setSystemRoot("");
    }

    // A picture of one colour under drive D.
    std::string picture(const std::string& relative, Qt::GlobalColor colour = Qt::red, int width = 16)
    {
        const std::filesystem::path path = std::filesystem::path(d) / relative;
        std::filesystem::create_directories(path.parent_path());
        QImage image(width, 8, QImage::Format_RGB32);
        image.fill(colour);
        image.save(QString::fromStdString(path.string()));
        return path.string();
    }
    std::string file(const std::string& relative, const std::string& bytes)
    {
        const std::filesystem::path path = std::filesystem::path(d) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    void queue(const std::string& path) { files.AddToQueue(CString(platform::fromUtf8(path))); }

    std::vector<std::wstring> boxTexts()
    {
        std::lock_guard lock(mutex);
        std::vector<std::wstring> texts;
        for (const auto& box : boxes)
            texts.push_back(box.text);
        return texts;
    }

    // The files (or folders) on the written disc, as xorriso finds them.
    std::set<std::string> onDisc(const char* type = "f") const
    {
        std::istringstream lines(videoprobe::run("xorriso -abort_on NEVER -indev '" + disc + "' -find / -type " + type
                                                 + " 2>/dev/null"));
        std::set<std::string> found;
        for (std::string line; std::getline(lines, line);)
            if (line.size() > 3 && line.front() == '\'')
                found.insert(line.substr(1, line.size() - 2));
        return found;
    }
    // A file of the disc read through its Joliet name.
    std::string read(const std::string& path) const
    {
        return videoprobe::run("isoinfo -J -i '" + disc + "' -x '" + path + "' 2>/dev/null");
    }

    // The volume id of the Joliet descriptor that the disc's first blocks
    // lead to (UCS-2, big-endian, blank padded).
    std::wstring jolietVolumeId() const
    {
        std::ifstream image(disc, std::ios::binary);
        for (int block = 16; block < 32; ++block) {
            char descriptor[2048] = {};
            image.seekg(block * 2048);
            if (!image.read(descriptor, sizeof descriptor) || descriptor[0] == '\xFF')
                break;
            if (descriptor[0] != 2)
                continue;
            std::wstring id;
            for (int at = 40; at < 72; at += 2)
                id += static_cast<wchar_t>((static_cast<unsigned char>(descriptor[at]) << 8)
                                           | static_cast<unsigned char>(descriptor[at + 1]));
            while (!id.empty() && id.back() == L' ')
                id.pop_back();
            return id;
        }
        return {};
    }

    static constexpr const char* kTexts =
        "widgets.burn.archivetomsg=Archive to \n"
        "widgets.burn.nomediamsgtitle=Archive\n"
        "widgets.burn.nomediamsg=No disc\n"
        "widgets.burn.readonlymsg=%s cannot be written\n"
        "widgets.burn.notemptymsg=%s is not empty\n"
        "widgets.burn.closedmsg=%s is closed\n"
        "widgets.burn.freespaceerrormsg=%s: %s has %d MB, needs %d MB\n"
        "widgets.burn.removablefreespaceerrormsg=%s: %s has %d MB, needs %d MB\n"
        "widgets.burn.donemsg=Done\n"
        "widgets.burn.donefailmsg=Failed\n"
        "widgets.burn.disctypeunknown=Disc\n"
        "widgets.burn.disctypecdrw=CD-RW\n"
        "widgets.burn.disctypedvdrwro=DVD-RW\n";

    ScratchFolder scratch;
    std::string d;
    std::string e;
    std::string cd;
    std::string disc;
    std::shared_ptr<platform::SimulatedDiscState> state = std::make_shared<platform::SimulatedDiscState>();
    CFileQueue files;
    std::mutex mutex;
    std::vector<platform::gui::MessageBoxRequest> boxes;
    std::deque<int> answers;
    std::function<void(const platform::gui::MessageBoxRequest&)> onBox;
    std::atomic<int> clockReadings{0};

private:
    platform::gui::MessageBoxAnswerer previous;
};
