/*
 * Covers groups of annotations and pictograms as they move between objects and XML: loading,
 * saving, removing, swapping, comparing and printing. Loading takes the group's name from an
 * attribute, its type from the element's tag and its items from the children; saving writes the
 * same shape under a parent, so a saved group can be loaded again. The add method and the + and +=
 * operators all append to the group they are called on. The fixture's helpers build the input
 * elements under one scratch document.
 */
#include "Presets/PresetGroups.h"
#include "foundation/CEntity.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ItemGroupTest : public ::testing::Test {
protected:
    // A child of the scratch document with a name.
    CEntity group(const wchar_t* tag, const wchar_t* name)
    {
        CEntity element(tag, doc);
        element.SetAttribute(L"name", name);
        return element;
    }
    // Attributes that aren't listed are left off the element altogether, which lets a test tell a
    // missing attribute from an empty one.
    static CEntity item(const CEntity& parent, const wchar_t* tag, std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> attributes)
    {
        CEntity element(tag, parent);
        for (const auto& [key, value] : attributes)
            element.SetAttribute(key, value);
        return element;
    }

    CEntity doc{L"doc"};
};

TEST_F(ItemGroupTest, LoadingAppendsEveryChild)
{
    const CEntity annotations = group(L"annotations", L"Liver notes");
    // The spaces around the name are trimmed on loading, and the fromApp text "3" becomes the
    // number 3.
    item(annotations, L"annotation", {{L"name", L"  Left lobe "}, {L"voice", L"left"}, {L"fromApp", L"3"}});
    item(annotations, L"note", {{L"name", L"   "}}); // any tag, blank name: still an item
    item(annotations, L"annotation", {});

    CAnnotationGroup loaded;
    ASSERT_TRUE(loaded.load(annotations));
    EXPECT_EQ(loaded.getName().str(), L"Liver notes");
    EXPECT_EQ(loaded.getType().str(), L"annotations");
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0].getName().str(), L"Left lobe");
    EXPECT_EQ(loaded[0].getVoice().str(), L"left");
    EXPECT_EQ(loaded[0].isFromApp(), 3);
    EXPECT_EQ(loaded[1].getName().str(), L"");
    EXPECT_TRUE(loaded.load(annotations));
    EXPECT_EQ(loaded.size(), 6u) << "a second load appends again";

    // An empty entity adds nothing and empties name and type.
    EXPECT_FALSE(loaded.load(CEntity()));
    EXPECT_EQ(loaded.size(), 6u);
    EXPECT_EQ(loaded.getName().str(), L"");
    EXPECT_EQ(loaded.getType().str(), L"");
}

TEST_F(ItemGroupTest, SavedGroupReadsBack)
{
    CAnnotationGroup notes(CString(L"Notes"));
    // This item keeps fromApp at 0, which is not written; the 7 of the next one is. An empty voice
    // is still written as voice="" as long as the item has a name.
    notes += CAnnotation(CString(L"Cyst"), CString(L"sist"));
    CAnnotation fromApp(CString(L"Mass"), CString(L""));
    fromApp.setFromApp(7);
    notes.add(fromApp);
    notes + CAnnotation(); // an empty name leaves an empty element

    const CEntity parent(L"record", doc);
    // The text passed here becomes the element's tag, and so the type of the group that is read
    // back.
    ASSERT_TRUE(notes.save(parent, CString(L"labels")));
    const CEntity saved = parent.GetFirstChildEntity();
    EXPECT_EQ(saved.ToString(false),
              L"<labels name=\"Notes\"><annotation name=\"Cyst\" voice=\"sist\"/>"
              L"<annotation name=\"Mass\" voice=\"\" fromApp=\"7\"/><annotation/></labels>");

    CAnnotationGroup back;
    back.load(saved);
    EXPECT_EQ(back.getType().str(), L"labels");
    ASSERT_EQ(back.size(), 3u);
    // A missing fromApp attribute reads as 0, so leaving it out when saving loses nothing.
    EXPECT_EQ(back[0].isFromApp(), 0);
    EXPECT_TRUE(back[0] == notes[0]);
    EXPECT_TRUE(back[1] == notes[1]);

    CPictogramGroup marks(CString(L"Marks"));
    marks += CPictogram(CString(L"liver.bmp"));
    ASSERT_TRUE(marks.save(parent, CString(L"pictograms")));
    // The second save appends after the labels element, so the pictograms are the last child of
    // the parent.
    EXPECT_EQ(parent.GetLastChildEntity().ToString(false),
              L"<pictograms name=\"Marks\"><pictogram source=\"liver.bmp\"/></pictograms>");
    // Without a parent element there is nowhere to write, and save reports false.
    EXPECT_FALSE(marks.save(CEntity(), CString(L"pictograms")));
}

TEST_F(ItemGroupTest, RemoveMatchesByTheItemsEquality)
{
    CAnnotationGroup notes;
    notes + CAnnotation(CString(L"Cyst"), CString(L"Voice")) + CAnnotation(CString(L"cyst"), CString(L"voice"));
    // Annotations compare name and voice without regard to case, so "CYST" equals both items. The
    // first, "Cyst", is removed and "cyst" is left.
    notes.remove(CAnnotation(CString(L"CYST"), CString(L"VOICE")));
    ASSERT_EQ(notes.size(), 1u) << "only the first equal item goes";
    EXPECT_EQ(notes[0].getName().str(), L"cyst");
    CAnnotation other(CString(L"cyst"), CString(L"voice"));
    // The fromApp value is part of the equality too: 1 against 0 is no match, and removing an item
    // that isn't found leaves the group unchanged.
    other.setFromApp(1);
    notes.remove(other);
    EXPECT_EQ(notes.size(), 1u);

    CPictogramGroup marks;
    marks + CPictogram(CString(L"Liver.bmp"));
    marks.remove(CPictogram(CString(L"liver.bmp")));
    EXPECT_EQ(marks.size(), 1u) << "pictogram sources are case-sensitive";
    marks.remove(CPictogram(CString(L"Liver.bmp")));
    EXPECT_TRUE(marks.empty());
}

TEST_F(ItemGroupTest, SwapAndAppendGroups)
{
    CPictogramGroup marks(CString(L"B"));
    // The + operator returns the group itself. With a copy, the chained second item would never
    // reach marks.
    marks + CPictogram(CString(L"a")) + CPictogram(CString(L"b"));
    // With two items, index 2 is one past the end and 5 is far outside. Such a swap is ignored,
    // whichever argument is out of range, and so is swapping an item with itself.
    for (const auto& [i, j] : {std::pair{0u, 0u}, {0u, 2u}, {5u, 1u}}) {
        marks.swap(i, j);
        EXPECT_EQ(marks[0].getName().str(), L"a") << i << "," << j;
    }
    marks.swap(1, 0);
    EXPECT_EQ(marks[0].getName().str(), L"b");

    // Appending a group to itself must add just the items present before the call. Here b, a
    // becomes b, a, b, a, which puts b at index 2.
    marks += marks;
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[2].getName().str(), L"b");
    const CPictogramGroup other(CString(L"A"));
    EXPECT_TRUE(other < marks && other <= marks && marks > other && marks >= other);
    // Groups are ordered by name, character code by character code: 'B' is 66 and 'a' is 97.
    EXPECT_FALSE(CPictogramGroup(CString(L"a")) < CPictogramGroup(CString(L"B"))) << "ordinal: 'B' sorts first";
}

TEST_F(ItemGroupTest, PrintTexts)
{
    CAnnotationGroup notes(CString(L"Notes"));
    CAnnotation cyst(CString(L"Cyst"), CString(L"sist"));
    cyst.setFromApp(2);
    notes += cyst;
    const CEntity parent(L"record", doc);
    notes.save(parent, CString(L"annotations"));
    CAnnotationGroup loaded;
    // The type is filled in by loading, so the notes go through save and load before they are
    // printed. The marks are never loaded or named, hence their empty Name and Type lines.
    loaded.load(parent.GetFirstChildEntity());

    ::testing::internal::CaptureStdout();
    loaded.print();
    CPictogramGroup marks;
    marks += CPictogram(CString(L"x.bmp"));
    marks.print();
    // A pictogram has no name apart from its source, so the same text appears on both of its
    // lines.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Name: Notes\nType: annotations\n\tname: Cyst\n\tvoice: sist\n\tfromApp: 2\n"
              "Name: \nType: \n\tname: x.bmp\n\tsource path: x.bmp\n");
}

} // namespace
