/*
 * Takes entity documents through their life: built in memory, loaded, saved, deleted and printed.
 * Entities are handles on shared nodes, so several tests keep one handle while another changes or
 * drops the tree, then look through the first. The file tests work in a ScratchFolder and compare
 * exact file text or the text captured from stdout, so a changed message or indentation fails
 * here.
 */
#include "EntityTestSupport.h"
#include "platform/CapturedStdout.h"
#include "platform/ScratchFolder.h"

#include "foundation/CEntity.h"
#include "foundation/CSyncedFileAdmin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <tuple>

using namespace entitytest;

namespace {

// SYSTEMTIME has no ordering of its own, so the fields are compared from the year down to the
// milliseconds. The weekday is left out, as it follows from the date.
bool later(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    auto key = [](const SYSTEMTIME& t) {
        return std::make_tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    };
    return key(a) > key(b);
}

} // namespace

TEST(EntityDocument, HandlesShareOneDocumentAndKeepItAlive)
{
    CEntity child;
    {
        CEntity root(L"patient");
        CEntity copy = root;
        // Naming a parent in the constructor attaches the new element there. The parent is given
        // through copy, yet the text shows up through root, since both are handles on one node.
        CEntity made(L"name", copy);
        made.SetText(L"Smith");
        EXPECT_EQ(root.GetValueString(L"name"), L"Smith");
        child = root.GetFirstChildEntity();
        EXPECT_TRUE(child.IsSame(made));
    }
    // The root handles are gone; the child still reaches its document.
    EXPECT_EQ(child.GetText(), L"Smith");
    EXPECT_EQ(child.GetRoot().GetNodeName(), L"patient");
}

TEST(EntityDocument, RemovedElementsLiveWhileHeldAndAreFreedOnce)
{
    CEntity root(L"r");
    CEntity a(L"a", root);
    CEntity b(L"b", a);
    // The temporary handle ends with this statement, but the tree itself keeps c, which is counted
    // further down.
    CEntity(L"c", root);
    EXPECT_EQ(a.Delete(), 1);
    EXPECT_EQ(a.GetParent().IsValid(), 0);
    EXPECT_TRUE(b.GetParent().IsSame(a));
    EXPECT_TRUE(b.GetRoot().IsSame(a)); // the root of a detached element is itself
    EXPECT_EQ(a.Delete(), 0);           // no parent any more
    // Drops the test's only named handle on a. What keeps a alive from here on is b, held and
    // still lying below it.
    a = CEntity();
    EXPECT_EQ(b.GetParent().GetNodeName(), L"a");
    // A removed element can come back.
    CEntity back = root.SetValue(b);
    // SetValue moved the very node b out of a and back under root, without copying it. Together
    // with c that makes two children.
    EXPECT_TRUE(back.IsSame(b));
    EXPECT_EQ(root.CountChildElements(), 2);
    // Two children go, yet the result is 1: it tells success and is not a count.
    EXPECT_EQ(root.DeleteChildren(), 1);
    EXPECT_EQ(b.GetNodeName(), L"b");
}

TEST(EntityDocument, CopyTakesNowAndAssignmentTakesTheLoadTime)
{
    ScratchFolder dir;
    const std::wstring path = dir.write("p.xml", "<patient/>");
    CEntity loaded(path.c_str(), 0);
    ASSERT_EQ(loaded.IsValid(), 1);
    CEntity assigned;
    assigned = loaded;
    EXPECT_EQ(std::memcmp(&assigned.GetLoadTime(), &loaded.GetLoadTime(), sizeof(SYSTEMTIME)), 0);
    EXPECT_EQ(assigned.GetPath(), path);
    const CEntity copied(loaded);
    // Asks only that the copy's time is not the earlier one, because both times can fall within
    // the same millisecond.
    EXPECT_FALSE(later(loaded.GetLoadTime(), copied.GetLoadTime()));
    EXPECT_EQ(copied.GetPath(), path);
    CEntity empty;
    EXPECT_EQ(CEntity(empty).GetPath(), L"");
}

TEST(EntityDocument, NewDocumentHasNoPathAndDoesNotSave)
{
    CEntity entity;
    // Without a path there is nothing to read, so the result is 0, but the entity still gets a new
    // root with the given name. A 0 from this form does not mean an empty entity.
    EXPECT_EQ(entity.Load(nullptr, L"patient", 0), 0);
    EXPECT_EQ(entity.GetNodeName(), L"patient");
    EXPECT_EQ(entity.GetPath(), L"");
    EXPECT_EQ(entity.Save(), 0);
    const CEntity titled(L"patient");
    EXPECT_EQ(titled.GetNodeName(), L"patient");
    EXPECT_EQ(titled.GetPath(), L"");
}

TEST(EntityDocument, TwoArgumentLoadOfMissingFileEmptiesTheEntity)
{
    ScratchFolder dir;
    const std::wstring missing = dir.wide(L"/none.xml");
    CEntity entity(L"patient");
    // Starts at 1, so the 0 expected below must have come from Load.
    int result = 1;
    const std::string printed = capturedStdout([&] { result = entity.Load(missing.c_str(), 0); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(entity.IsValid(), 0);
    EXPECT_EQ(printed, "File " + narrow(missing) + " does not exist\n");

    // The element b is never closed, so the file exists but cannot be parsed. It returns 0 like a
    // missing file and differs in its message.
    const std::wstring bad = dir.write("bad.xml", "<a><b></a>");
    const std::string failed = capturedStdout([&] { result = entity.Load(bad.c_str(), 0); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(failed, "Failed to load " + narrow(bad) + "\n");
}

TEST(EntityDocument, UnreadableFileIsReportedAndNeverOverwritten)
{
    ScratchFolder dir;
    const std::string broken = "<patient><name>Smith</name>"; // cut short
    const std::wstring path = dir.write("patient.xml", broken);
    CEntity entity;
    int result = 1;
    const std::string printed = capturedStdout([&] { result = entity.Load(path.c_str(), L"patient", 0); });
    EXPECT_EQ(result, 0);
    // Searching backwards from position 0 tests for a prefix, so further text may follow the path.
    EXPECT_EQ(printed.rfind("Failed to load " + narrow(path), 0), 0u) << printed;
    ASSERT_EQ(entity.GetNodeName(), L"patient");
    entity.SetValue(L"name", L"Jones");
    // The new document can be edited, but saving it here would replace data that could not be
    // read. Save answers 0 and the file keeps its bytes.
    capturedStdout([&] { result = entity.Save(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readFile(path), broken);
    // Elsewhere it saves; and once the broken file is gone, there as well.
    EXPECT_EQ(entity.Save(dir.wide(L"/copy.xml").c_str()), 1);
    std::filesystem::remove(narrow(path));
    EXPECT_EQ(entity.Save(path.c_str()), 1);
    EXPECT_EQ(CEntity(path.c_str(), 0).GetValueString(L"name"), L"Jones");
}

TEST(EntityDocument, SaveWritesTheWholeDocumentIndentedThroughATemporaryFile)
{
    ScratchFolder dir;
    // The comment ahead of the root and the missing encoding matter: the text expected below has
    // no comment and a full declaration.
    const std::wstring source =
        dir.write("in.xml", "<?xml version=\"1.0\"?>\n<!-- note --><study><a><b x=\"1\">t</b></a></study>");
    CEntity root(source.c_str(), L"study", 0);
    const CEntity deep = root.Query(L"a/b");
    const std::wstring target = dir.wide(L"/x/y/out.xml");
    // A zeroed time lies before that of the file written below, so IsModified has to answer true.
    SYSTEMTIME before{};
    // The handle is two levels down, yet the whole tree from study is written. The folders x and y
    // do not exist before this call.
    EXPECT_EQ(CEntity(deep).Save(target.c_str()), 1);
    EXPECT_EQ(readFile(target), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                "<study>\n  <a>\n    <b x=\"1\">t</b>\n  </a>\n</study>\n");
    EXPECT_TRUE(CSyncedFileAdmin::IsModified(target, before));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "x" / "y"))
        EXPECT_EQ(entry.path().filename(), "out.xml"); // no temporary left behind
    // The handles are still on the same elements after the re-indentation.
    EXPECT_EQ(deep.GetAttribute(L"x"), L"1");
    EXPECT_TRUE(deep.GetRoot().IsSame(root));
}

TEST(EntityDocument, SaveToAFolderThatCannotBeCreatedFails)
{
    ScratchFolder dir;
    // A plain file takes the name that Save needs for a folder, so the folder cannot be made.
    const std::wstring file = dir.write("plain", "x");
    CEntity root(L"r");
    int result = 1;
    const std::string printed = capturedStdout([&] { result = root.Save((file + L"/sub/out.xml").c_str()); });
    EXPECT_EQ(result, 0);
    EXPECT_NE(printed.find("A _com_error occured in CEntity::Save with lpszLocation ("), std::string::npos);
}

TEST(EntityDocument, DeleteOfTheRootDeletesTheFile)
{
    ScratchFolder dir;
    const std::wstring path = dir.write("with space.xml", "<r><c/></r>");
    CEntity root(path.c_str(), 0);
    // The blank in the file name must come back as it is, not escaped as in a URL.
    EXPECT_EQ(root.GetFullPath(), path);
    // Deleting a child changes the tree in memory and leaves the file alone.
    EXPECT_EQ(root.GetFirstChildEntity().Delete(), 1);
    EXPECT_TRUE(std::filesystem::exists(narrow(path)));
    // On the root of a loaded document the same call removes the file. An element that was merely
    // detached, as in the earlier test, gets 0.
    EXPECT_EQ(root.Delete(), 1);
    EXPECT_FALSE(std::filesystem::exists(narrow(path)));
    EXPECT_EQ(root.GetNodeName(), L"r"); // still held
}

TEST(EntityDocument, ToStringWithAndWithoutDeclaration)
{
    ScratchFolder dir;
    const std::wstring utf = dir.write("u.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a k=\"v\"><b/></a>");
    const CEntity a(utf.c_str(), 0);
    EXPECT_EQ(a.ToString(false), L"<a k=\"v\"><b/></a>");
    EXPECT_EQ(a.ToString(true), L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a k=\"v\"><b/></a>");
    const std::wstring plain = dir.write("p.xml", "<a>&lt;&amp;</a>");
    // This file has no declaration, so one is supplied without an encoding; the file above had its
    // own encoding repeated. The text is escaped again on the way out.
    EXPECT_EQ(CEntity(plain.c_str(), 0).ToString(true), L"<?xml version=\"1.0\"?>\n<a>&lt;&amp;</a>");
    EXPECT_EQ(CEntity().ToString(true), L"");
}

TEST(EntityDocument, IdentityTests)
{
    CEntity root(L"r");
    CEntity child(L"c", root);
    EXPECT_TRUE(root.GetFirstChildEntity().IsSame(child));
    // Empty handles refer to no node, so two of them do not count as the same one.
    EXPECT_FALSE(CEntity().IsSame(CEntity()));
    EXPECT_TRUE(child.IsInSameDoc(root));
    EXPECT_FALSE(child.IsInSameDoc(CEntity(L"r")));
    EXPECT_FALSE(child.IsInSameDoc(CEntity()));
}

TEST(EntityDocument, ExternalEntitiesAndDtdsAreNotLoaded)
{
    ScratchFolder dir;
    // The file named by the entity really exists beside the document, so a parser that followed
    // the reference would bring its text into v. The load as such must still succeed.
    dir.write("secret.txt", "SECRET");
    const std::wstring path = dir.write(
        "x.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e SYSTEM \"secret.txt\">]>\n<r><v>&e;</v></r>");
    const CEntity root(path.c_str(), 0);
    ASSERT_EQ(root.IsValid(), 1);
    EXPECT_EQ(root.GetValueString(L"v").find(L"SECRET"), std::wstring::npos);
}
