#pragma once

#include "Presets/CModeVariableCollection.h"
#include "foundation/CriticalSectionLock.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "lumbo/CDisplay.h"
#include "lumbo/LumboState.h"
#include "sysutil/CineBlock.h"
#include "variables/CAssignedVariableCollection.h"
#include "variables/CVariable.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

namespace lumbo_test {

// A cine block over its own memory, frames of frameBytes bytes; each frame
// is filled by the caller or with the low byte of its hardware id.
class CineRing {
public:
    // framesPerPass: the frames of one pass of the sequence.
    explicit CineRing(unsigned frames = 8, unsigned frameBytes = 4, unsigned framesPerPass = 1)
        : memory(std::size_t(frames + 1) * (frameBytes + 64))
    {
        block.Resize(memory.data(), static_cast<unsigned>(memory.size()));
        block.SetupFrames().SetLines(1).SetLineSize(frameBytes).SetLastFrameId(16000).SetFramesPerSequence(
            framesPerPass);
    }
    void write(short hwid, short extra = 0) { write(std::vector<unsigned char>(block.GetDataSize(), 0), hwid, extra); }
    void write(const std::vector<unsigned char>& frame, short hwid, short extra = 0)
    {
        CriticalSectionLock lock(block.GetCriticalSection());
        block.WriteFrame(frame.data(), static_cast<unsigned>(frame.size()), hwid, extra, false);
    }

    std::vector<unsigned char> memory;
    CineBlock block;
};

// The display sized and drawing the ring's frames, its callbacks counted
// in `calls`.
inline void drawCounted(lumbo::CDisplay& display, CineRing& ring, int width, int height, int& calls)
{
    ASSERT_TRUE(display.SetDimensions(width, height));
    display.AddCineBlock(&ring.block);
    display.SetCallback([](void* user, int, int) { ++*static_cast<int*>(user); }, &calls);
}

// A display's own variables, declared by id and type as a display
// description does; values are set through the collection.
class Variables {
public:
    using Declaration = std::pair<std::string, std::string>;

    Variables(std::initializer_list<Declaration> declarations) : Variables(std::vector<Declaration>(declarations)) {}
    explicit Variables(const std::vector<Declaration>& declarations)
    {
        std::string xml = "<display><variables>\n";
        for (const auto& [id, type] : declarations)
            xml += "<variable id=\"" + id + "\" type=\"" + type + "\"/>\n";
        xml += "</variables></display>";
        const std::wstring path = folder.write("display.xml", xml);
        EXPECT_TRUE(file.open(path, true));
        assigned.Initialize(file.getRootElement(), {});
    }
    template <typename T>
    void set(const char* id, const T& value)
    {
        VariableChangeSet changed;
        CVariable<T>* variable = writer<T>(id);
        ASSERT_NE(variable, nullptr) << id;
        ASSERT_TRUE(variable->SetValue(value, changed)) << id;
    }
    void setInt(const char* id, int value) { set<int>(id, value); }

    ScratchFolder folder;
    kvzXMLFile file;
    CAssignedVariableCollection assigned;

private:
    template <typename T>
    CVariable<T>* writer(const char* id)
    {
        if constexpr (std::is_same_v<T, int>)
            return assigned.WriteInt(id);
        else if constexpr (std::is_same_v<T, bool>)
            return assigned.WriteBoolean(id);
        else if constexpr (std::is_same_v<T, URect>)
            return assigned.WriteRect(id);
        else if constexpr (std::is_same_v<T, UPoint>)
            return assigned.WritePoint(id);
        else if constexpr (std::is_same_v<T, std::wstring>)
            return assigned.WriteString(id);
        else if constexpr (std::is_same_v<T, std::vector<int>>)
            return assigned.WriteArray(id);
        else
            return assigned.WriteGainCurve(id);
    }
};

// The SDK's mode variables with the two that the B displays read by name,
// installed in the process-wide state for one test.
class ModeVariables : public CModeVariableCollection {
public:
    // extra: further variable declarations of the list.
    explicit ModeVariables(const std::string& extra = "") : CModeVariableCollection(false)
    {
        const std::wstring path = folder.write("imaging.lst.xml", R"(<list><variables>
  <variable id="b-depth" type="integer"/>
  <variable id="zoom user" type="integer"/>
)" + extra + "</variables></list>");
        EXPECT_TRUE(file.open(path, true));
        EXPECT_TRUE(LoadVariables(file.getRootElement(), SOURCE_IMAGING, nullptr));
    }
    template <typename T>
    void set(const char* id, T value) { ASSERT_TRUE(SetVariable(id, value, nullptr, UPDATE_NONE)) << id; }

    ScratchFolder folder;
    kvzXMLFile file;
};

// Mode variable declarations of one parameter of each value type.
inline const char* const kParameterOfEachType = R"(
  <variable id="b map" type="string"/>
  <variable id="b-image rect" type="rectangle"/>
  <variable id="origin" type="point"/>
  <variable id="b analog tgc" type="curve"/>
  <variable id="b gains" type="gaincurve"/>
  <variable id="b focus boundaries" type="array"/>
)";

// Clears the SDK's process-wide state after each test.
class LumboTest : public ::testing::Test {
protected:
    void TearDown() override { lumbo::LumboState::Get().Reset(); }

    ModeVariables& installModes(const std::string& extra = "")
    {
        auto modes = std::make_unique<ModeVariables>(extra);
        ModeVariables& ref = *modes;
        lumbo::LumboState::Get().modeVariables = std::move(modes);
        return ref;
    }
};

} // namespace lumbo_test

namespace lumbo_test {

// Declarations of every variable of the tables, integers.
template <typename... Tables>
std::vector<Variables::Declaration> integersOf(const Tables&... tables)
{
    std::vector<Variables::Declaration> declarations;
    const auto add = [&](const auto& table) {
        for (const auto& row : table)
            declarations.emplace_back(row.name, "integer");
    };
    (add(tables), ...);
    return declarations;
}

// A distinct value per variable name: a name in two tables has one value.
inline int valueOf(const std::string& name)
{
    return 1000 + static_cast<int>(std::hash<std::string>{}(name) % 50000);
}

template <typename Table>
void setAll(Variables& vars, const Table& table)
{
    for (const auto& row : table)
        vars.setInt(row.name, valueOf(row.name));
}

// Every field holds its variable's value (bound) or the row's default.
template <typename Record, typename Table>
void expectFields(Record record, const Table& table, bool bound)
{
    for (const auto& row : table)
        EXPECT_EQ(row.field(record), bound ? valueOf(row.name) : row.defaultValue) << row.name;
}

} // namespace lumbo_test
