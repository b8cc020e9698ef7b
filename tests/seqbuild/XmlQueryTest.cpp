#include "seqbuild/XmlQuery.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string withEntity(int references)
{
    std::string text = "<!DOCTYPE r [<!ENTITY e \"" + std::string(4000, 'x') + "\">]><r><name>";
    for (int i = 0; i < references; ++i)
        text += "&e;";
    return text + "</name></r>";
}

} // namespace

// Presets and probe files handed to the SDKs are held to the XML classes'
// bound: one entity of 4,000 characters (under the query parser's own limit
// on an entity) referenced 999 times, 4 million characters, is refused, not
// queried; referenced twice it reads whole.
TEST(XmlQueryTest, FilesExpandingPastTheBoundAreNotOpened)
{
    ScratchFolder folder;
    XmlQuery refused(QString::fromStdString(folder.store("long.xml", withEntity(999)).string()));
    EXPECT_FALSE(refused.IsOpen());
    EXPECT_FALSE(refused.Text("string(/r/name)"));

    XmlQuery read(QString::fromStdString(folder.store("short.xml", withEntity(2)).string()));
    ASSERT_TRUE(read.IsOpen());
    const std::optional<QString> name = read.Text("string(/r/name)");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->trimmed(), QString(2 * 4000, 'x'));

    XmlQuery plain(QString::fromStdString(folder.store("plain.xml", "<r><name>B</name></r>").string()));
    EXPECT_EQ(plain.Text("string(/r/name)").value_or(QString()).trimmed(), "B");
}

// The shapes whose cost lies in declarations, references and names rather
// than in characters are refused here as by every reader: references to a
// parameter entity past the expansions, an entity naming itself, more
// processing instructions' targets than any file may hold distinct names.
TEST(XmlQueryTest, FilesOfCostlyShapesAreNotOpened)
{
    ScratchFolder folder;
    std::string references;
    for (int i = 0; i < 1001; ++i)
        references += "%p;";
    XmlQuery parameters(QString::fromStdString(
        folder.store("parameters.xml", "<!DOCTYPE r [<!ENTITY % p \"\">" + references + "]><r><name>B</name></r>")
            .string()));
    EXPECT_FALSE(parameters.IsOpen());
    XmlQuery itself(QString::fromStdString(
        folder.store("itself.xml", "<!DOCTYPE r [<!ENTITY e \"&f;\"><!ENTITY f \"&e;\">]><r><name>&e;</name></r>")
            .string()));
    EXPECT_FALSE(itself.IsOpen());
    EXPECT_EQ(itself.Count("/r/name"), 0);
    std::string targets;
    for (int i = 0; i < 100000; ++i)
        targets += "<?t" + std::to_string(i) + "?>";
    XmlQuery names(QString::fromStdString(folder.store("names.xml", "<r>" + targets + "<name>B</name></r>").string()));
    EXPECT_FALSE(names.IsOpen());
}
