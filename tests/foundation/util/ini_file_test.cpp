// ctest-label: utils
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/util/errors.h"
#include "foundation/util/ini_file.h"
#include "support/temp_dir.h"

using namespace foundation;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {
// Tests TIniFile and TMemIniFile through files on disk: a test puts raw text or bytes in place,
// works through the class, then checks the values read back or the exact text left in the file.
// TIniFile goes to the file at each read and write, while TMemIniFile holds its own copy until
// UpdateFile or Reload. The text here feeds the first test and packs the awkward cases together: a
// key above any header, a repeated key, a repeated section in another case, quotes, comments and a
// line without an equals sign.
const char* kSample =
    "; comentário\r\n"
    "solta=fora de seção\r\n"
    "[Email]\r\n"
    "  NomeEmpresa =  Loja do Zé  \r\n"
    "De=loja@exemplo.com.br\r\n"
    "Porta=587\r\n"
    "porta=25\r\n"
    "Citado=\"  com aspas  \"\r\n"
    "Simples='x'\r\n"
    "; Usuario=comentado\r\n"
    "linha sem igual\r\n"
    "\r\n"
    "[OUTRA]\r\n"
    "Chave=1\r\n"
    "[email]\r\n"
    "Senha=segunda seção\r\n"
    "De=ignorado\r\n";
}  // namespace

TEST(IniFile, WindowsProfileReadingRules) {
    TempDir dir;
    WriteFile(dir / "ConfigMail.ini", kSample);
    // Opened under another spelling than the one on disk; FileName must report the spelling that
    // exists, or a later write would create a second file beside it.
    TIniFile ini(dir / "configmail.INI");
    EXPECT_EQ(ini.FileName(), dir / "ConfigMail.ini");
    // Blanks around both the key and the value are dropped, and section and key match in any case.
    EXPECT_EQ(ini.ReadString("EMAIL", "nomeempresa", "?"), "Loja do Zé");
    EXPECT_EQ(ini.ReadString("Email", "Porta"), "587");      // first match wins
    EXPECT_EQ(ini.ReadString("Email", "De"), "loja@exemplo.com.br");
    EXPECT_EQ(ini.ReadString("Email", "Senha"), "segunda seção");  // same-named section
    // One pair of quotes is removed after the outer blanks, so the blanks inside the quotes
    // survive.
    EXPECT_EQ(ini.ReadString("Email", "Citado"), "  com aspas  ");
    EXPECT_EQ(ini.ReadString("Email", "Simples"), "x");
    EXPECT_EQ(ini.ReadString("Email", "Usuario", "def"), "def");  // comment
    EXPECT_EQ(ini.ReadString("Email", "linha sem igual", "def"), "def");
    EXPECT_EQ(ini.ReadString("Nenhuma", "solta", "def"), "def");
    // Chave lies between the two Email sections but belongs to OUTRA; joining same-named sections
    // must not take in what stands between them.
    EXPECT_EQ(ini.ReadString("Email", "Chave", "def"), "def");
    EXPECT_TRUE(ini.SectionExists("outra"));
    EXPECT_FALSE(ini.SectionExists("Nenhuma"));
    EXPECT_TRUE(ini.ValueExists("email", "SENHA"));
    EXPECT_FALSE(ini.ValueExists("OUTRA", "Senha"));
    // The second header, [email], adds no entry: the first spelling stands for both, in file
    // order.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Email", "OUTRA"}));
    // Unlike ReadString, the listing keeps repeats: Porta and porta both appear, and De comes
    // twice because the second section's keys are appended. The comment and the line without an
    // equals sign are left out.
    EXPECT_EQ(ini.ReadSection("Email"),
              (std::vector<std::string>{"NomeEmpresa", "De", "Porta", "porta", "Citado", "Simples", "Senha", "De"}));
    EXPECT_EQ(ini.ReadSectionValues("OUTRA"), (std::vector<std::string>{"Chave=1"}));
}

TEST(IniFile, IntegersAndBooleans) {
    TempDir dir;
    // C and D are the two hexadecimal forms: $1F is 1*16+15 = 31 and 0x10 is 16. G is larger than
    // an int can hold, so it counts as no number and yields the default, as do the empty F and the
    // missing Z.
    WriteFile(dir / "a.ini", "[S]\nA=42\nB=-7\nC=$1F\nD=0x10\nE=S\nF=\nG=99999999999\nH=0\nI=1\n");
    TIniFile ini(dir / "a.ini");
    EXPECT_EQ(ini.ReadInteger("S", "A", 0), 42);
    EXPECT_EQ(ini.ReadInteger("S", "B", 0), -7);
    EXPECT_EQ(ini.ReadInteger("S", "C", 0), 31);
    EXPECT_EQ(ini.ReadInteger("S", "D", 0), 16);
    EXPECT_EQ(ini.ReadInteger("S", "E", 5), 5);
    EXPECT_EQ(ini.ReadInteger("S", "F", 5), 5);
    EXPECT_EQ(ini.ReadInteger("S", "G", 5), 5);
    EXPECT_EQ(ini.ReadInteger("S", "Z", 5), 5);
    // The default is the opposite of the expected answer here and on the next line, so falling
    // back to it would fail the test.
    EXPECT_FALSE(ini.ReadBool("S", "H", true));
    EXPECT_TRUE(ini.ReadBool("S", "I", false));
    EXPECT_TRUE(ini.ReadBool("S", "E", true));  // not a number: the default
    EXPECT_FALSE(ini.ReadBool("S", "E", false));
    ini.WriteBool("S", "J", true);
    ini.WriteInteger("S", "K", -12);
    EXPECT_EQ(ini.ReadString("S", "J"), "1");
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), -12);
}

TEST(IniFile, ReadsWindows1252AndWritesUtf8WithCrlf) {
    TempDir dir;
    // Bytes such as E9 followed by a line break are not valid UTF-8, which is what tells this file
    // from a UTF-8 one; in Windows-1252 E9 is é, E7 is ç and E3 is ã.
    WriteFile(dir / "old.ini", "[Conexao]\nUsuario=Jos\xE9\nSenha=a\xE7\xE3o\n");
    TIniFile ini(dir / "old.ini");
    EXPECT_EQ(ini.ReadString("Conexao", "Usuario"), "José");
    EXPECT_EQ(ini.ReadString("Conexao", "Senha"), "ação");
    // Adding one key rewrites the whole text, so the untouched lines also change to UTF-8 and
    // their bare LF ends become CRLF.
    ini.WriteString("Conexao", "Novo", "€");
    EXPECT_EQ(ReadFile(dir / "old.ini"), "[Conexao]\r\nUsuario=José\r\nSenha=ação\r\nNovo=€\r\n");
}

TEST(IniFile, WritesInPlaceAppendsAndCreates) {
    TempDir dir;
    WriteFile(dir / "w.ini", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    TIniFile ini(dir / "w.ini");
    ini.WriteString("a", "X", "10");  // replaces the line, keeps the stored spelling
    ini.WriteString("A", "z", "3");   // goes after the section's last key
    ini.WriteString("C", "k", "v");   // new section at the end
    // The new z lands before the blank line that closes section A, not after it, and the added
    // section C gets a blank line ahead of it.
    EXPECT_EQ(ReadFile(dir / "w.ini"), "[A]\r\nx=10\r\nz=3\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nk=v\r\n");

    TIniFile fresh(dir / "novo.ini");
    // Constructing the object creates nothing; the file appears with the first write.
    EXPECT_FALSE(std::filesystem::exists(dir / "novo.ini"));
    fresh.WriteString("Email", "De", "");
    EXPECT_EQ(ReadFile(dir / "novo.ini"), "[Email]\r\nDe=\r\n");
    // A name that could not be read back is refused: "a=b" with value x would be stored as a=b=x
    // and read as key a. A line break would split the entry, and a bracket would end the section
    // header early.
    EXPECT_THROW(fresh.WriteString("Email", "a=b", "x"), std::invalid_argument);
    EXPECT_THROW(fresh.WriteString("Email", "a\nb", "x"), std::invalid_argument);
    EXPECT_THROW(fresh.WriteString("E]x", "a", "x"), std::invalid_argument);
    EXPECT_THROW(fresh.WriteString("", "a", "x"), std::invalid_argument);
}

TEST(IniFile, EraseSectionAndDeleteKey) {
    TempDir dir;
    WriteFile(dir / "e.ini", "[A]\nx=1\n[B]\ny=2\nY=3\nz=4\n[a]\nw=5\n");
    TIniFile ini(dir / "e.ini");
    // Removes y=2 and Y=3 alike. If just the first went, Y=3 would answer the next lookup.
    ini.DeleteKey("b", "y");
    EXPECT_FALSE(ini.ValueExists("B", "y"));
    EXPECT_EQ(ini.ReadString("B", "z"), "4");
    // Both [A] and [a] must go, since either one left behind would still make SectionExists true.
    ini.EraseSection("A");
    EXPECT_FALSE(ini.SectionExists("A"));
    EXPECT_EQ(ReadFile(dir / "e.ini"), "[B]\r\nz=4\r\n");
    ini.DeleteKey("Nenhuma", "x");  // nothing to do, nothing fails
}

TEST(IniFile, MultiLineValueStandsAsLinesOfTheSection) {
    TempDir dir;
    TIniFile ini(dir / "tarvimel.ini");
    ini.WriteString("CONFIG", "FILIAL", "001");
    // Each line break in the value, CRLF or bare LF, starts a new line of the file, so the text
    // after it is later read as a key of its own.
    ini.WriteString("CERTIF_NFC-E", "CERTIFICADO", "serie=ABC\r\nprazoCertificado=31/12/2030 23:59:59\nemissor=AC X");
    EXPECT_EQ(ReadFile(dir / "tarvimel.ini"),
              "[CONFIG]\r\nFILIAL=001\r\n\r\n[CERTIF_NFC-E]\r\nCERTIFICADO=serie=ABC\r\n"
              "prazoCertificado=31/12/2030 23:59:59\r\nemissor=AC X\r\n");
    // A line splits at its first equals sign: the key is CERTIFICADO and the value keeps the
    // second one.
    EXPECT_EQ(ini.ReadString("CERTIF_NFC-E", "CERTIFICADO"), "serie=ABC");
    EXPECT_EQ(ini.ReadString("CERTIF_NFC-E", "PRAZOCERTIFICADO"), "31/12/2030 23:59:59");
    EXPECT_EQ(ini.ReadSectionLines("certif_nfc-e"),
              (std::vector<std::string>{"CERTIFICADO=serie=ABC", "prazoCertificado=31/12/2030 23:59:59",
                                        "emissor=AC X"}));
    // Replacing the whole value: erase the section first.
    ini.EraseSection("CERTIF_NFC-E");
    ini.WriteString("CERTIF_NFC-E", "CERTIFICADO", "outro");
    EXPECT_EQ(ini.ReadSectionLines("CERTIF_NFC-E"), (std::vector<std::string>{"CERTIFICADO=outro"}));
    EXPECT_FALSE(ini.ValueExists("CERTIF_NFC-E", "prazoCertificado"));
}

TEST(IniFile, WriteThroughSeesOtherWritersAndMemIniWaitsForUpdateFile) {
    TempDir dir;
    TIniFile one(dir / "s.ini");
    // Both objects are built before the file exists, so the name in the other case has to be
    // matched again when the file is used.
    TIniFile two(dir / "S.INI");
    one.WriteString("A", "k", "1");
    EXPECT_EQ(two.ReadString("a", "K"), "1");  // the file as it is now
    two.WriteString("A", "j", "2");
    EXPECT_EQ(one.ReadString("A", "j"), "2");

    TMemIniFile mem(dir / "s.ini");
    mem.WriteString("A", "k", "changed");
    EXPECT_EQ(one.ReadString("A", "k"), "1");
    EXPECT_EQ(mem.ReadString("A", "k"), "changed");
    mem.UpdateFile();
    EXPECT_EQ(one.ReadString("A", "k"), "changed");
    one.WriteString("A", "k", "again");
    // The memory copy does not notice another writer until Reload, which replaces it with the
    // file's contents.
    EXPECT_EQ(mem.ReadString("A", "k"), "changed");
    mem.Reload();
    EXPECT_EQ(mem.ReadString("A", "k"), "again");
}

// Writing the text a file already holds leaves the file itself in place
// (the same inode, not a new file renamed over it); any other text, of the
// same length too, is written.
TEST(IniFile, TheSameTextIsNotWrittenAgain) {
    TempDir dir;
    WriteFile(dir / "z.ini", "[NFe]\r\nA=1\r\n");
    const auto inode = [&] {
        struct stat st {};
        return ::stat((dir / "z.ini").c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto antes = inode();
    TMemIniFile mem(dir / "z.ini");
    mem.WriteString("NFe", "A", "1");
    mem.UpdateFile();
    EXPECT_EQ(inode(), antes);
    TIniFile(dir / "z.ini").WriteString("NFe", "A", "1");
    EXPECT_EQ(inode(), antes);
    mem.WriteString("NFe", "A", "2");
    mem.UpdateFile();
    EXPECT_EQ(ReadFile(dir / "z.ini"), "[NFe]\r\nA=2\r\n");
    // The keys and values would compare equal here; the text to be written differs in its line
    // ends, and that is enough for a rewrite.
    WriteFile(dir / "z.ini", "[NFe]\nA=1\n\n");  // the same keys, other line ends
    TMemIniFile(dir / "z.ini").UpdateFile();
    EXPECT_EQ(ReadFile(dir / "z.ini"), "[NFe]\r\nA=1\r\n\r\n");
}

TEST(IniFile, UnwritableFolderRaises) {
    TIniFile ini("/nonexistent-folder-for-test/x.ini");
    // A folder that does not exist reads like a file without the key; the error is raised on
    // writing.
    EXPECT_EQ(ini.ReadString("A", "b", "d"), "d");
    EXPECT_THROW(ini.WriteString("A", "b", "c"), Erro);
}

// A rewrite goes through a file made anew for its owner alone: one left at
// the temporary name (by an earlier run) and opened by someone else before
// receives nothing of what is written.
TEST(IniFile, ARewriteWritesNothingIntoAFileOthersOpenedBefore) {
    TempDir dir;
    const auto arquivo = dir / "segredo.ini";
    WriteFile(arquivo, "[Email]\r\nSenha=antiga\r\n");
    ASSERT_EQ(::chmod(arquivo.c_str(), 0600), 0);
    // The planted name is the target's name, then .tmp and this process's id.
    const auto deixado = dir / ("segredo.ini.tmp" + std::to_string(::getpid()));
    WriteFile(deixado, "");
    ASSERT_EQ(::chmod(deixado.c_str(), 0644), 0);
    // An open descriptor stays tied to the file it opened even after the name is removed or
    // reused, so reading it later shows whatever went into the old file.
    const int leitor = ::open(deixado.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(leitor, 0);
    TMemIniFile ini(arquivo);
    ini.WriteString("Email", "Senha", "nova");
    ini.UpdateFile();
    std::string lido(256, '\0');
    const ssize_t n = ::read(leitor, lido.data(), lido.size());
    ::close(leitor);
    lido.resize(n > 0 ? static_cast<size_t>(n) : 0);
    EXPECT_EQ(lido, "");
    EXPECT_EQ(ReadFile(arquivo), "[Email]\r\nSenha=nova\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(arquivo.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions, which must still be
    // those set on the original.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
