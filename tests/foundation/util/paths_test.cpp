// ctest-label: utils
#include <gtest/gtest.h>

#include "foundation/util/paths.h"
#include "support/temp_dir.h"

using namespace foundation;
using testsupport::TempDir;
using testsupport::WriteFile;

// Checks how a folder and a name are joined, and how a name is matched to the disk without regard
// to case. FindFileNoCase returns an optional path, FileExistsNoCase accepts files but not
// folders, and ResolveFileNoCase gives a usable path even when nothing matches. The lookup tests
// create real files with differing case, so they need a file system that tells case apart.
TEST(Paths, JoinAddsTheSeparatorOnlyWhereMissing) {
    struct Row {
        const char *folder, *name, *joined;
    } rows[] = {
        {"/var/xml", "nota.xml", "/var/xml/nota.xml"},
        {"/var/xml/", "nota.xml", "/var/xml/nota.xml"},
        {"/var/xml", "/nota.xml", "/var/xml/nota.xml"},
        {"/var/xml/", "/nota.xml", "/var/xml/nota.xml"},
        {"", "nota.xml", "nota.xml"},
        {"/var/xml", "", "/var/xml"},
        {"Relativo", "Sub/Arq.TXT", "Relativo/Sub/Arq.TXT"},
    };
    for (const auto& r : rows) EXPECT_EQ(JoinPath(r.folder, r.name), r.joined) << r.folder << " + " << r.name;
    EXPECT_EQ(WithTrailingSeparator("/opt/nfce"), "/opt/nfce/");
    EXPECT_EQ(WithTrailingSeparator("/opt/nfce/"), "/opt/nfce/");
    // Adding a separator to an empty folder would turn a relative path into the root.
    EXPECT_EQ(WithTrailingSeparator(""), "");
}

TEST(Paths, FindsAFileWithoutRegardToCase) {
    TempDir dir;
    WriteFile(dir / "caminho.ini", "x");
    auto found = FindFileNoCase(dir.path(), "Caminho.ini");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->filename(), "caminho.ini");
    EXPECT_TRUE(FileExistsNoCase(dir.path(), "CAMINHO.INI"));
    EXPECT_FALSE(FileExistsNoCase(dir.path(), "Caminho.Dir"));
    EXPECT_FALSE(FindFileNoCase(dir.path(), "Caminho.Dir"));
    EXPECT_EQ(ResolvePathNoCase(dir / "CAMINHO.ini"), dir / "caminho.ini");
}

TEST(Paths, ANewFileKeepsTheGivenSpelling) {
    TempDir dir;
    EXPECT_EQ(ResolveFileNoCase(dir.path(), "ConfigMail.ini"), dir / "ConfigMail.ini");
}

TEST(Paths, ExactSpellingWinsThenByteOrder) {
    TempDir dir;
    WriteFile(dir / "CONFIG.INI", "1");
    WriteFile(dir / "config.ini", "2");
    WriteFile(dir / "Config.ini", "3");
    EXPECT_EQ(ResolveFileNoCase(dir.path(), "config.ini"), dir / "config.ini");
    // No file has exactly this spelling, so byte order decides: capital O (4F) sorts before small
    // o (6F), which puts CONFIG.INI ahead of Config.ini and config.ini.
    EXPECT_EQ(ResolveFileNoCase(dir.path(), "config.INI"), dir / "CONFIG.INI");
}

TEST(Paths, EachPartOfARelativeNameIsMatched) {
    TempDir dir;
    WriteFile(dir / "temp" / "zyn_nfe.ini", "x");
    EXPECT_EQ(ResolveFileNoCase(dir.path(), "Temp/Zyn_NFe.ini"), dir / "temp" / "zyn_nfe.ini");
    EXPECT_FALSE(FileExistsNoCase(dir.path(), "Temp"));  // a folder is no file
    // FindFileNoCase does accept a folder.
    EXPECT_TRUE(FindFileNoCase(dir.path(), "TEMP"));
}
