// ctest-label: database
// ctest-needs: firebird
// The ERP's WIN1252 database is attached in WIN1252 and texts are converted
// in the process: callers see UTF-8 and the stored bytes are WIN1252.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/charset.h"
#include "foundation/util/errors.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

using namespace foundation;

namespace {

ConnectionParams ParamsOf(const std::filesystem::path& path) {
    ConnectionParams p;
    p.database = path.string();
    return p;
}

// The character set the engine says this attachment uses.
std::string AttachmentCharset(SqlConnection& conn) {
    SqlQuery q(conn,
               "SELECT TRIM(C.RDB$CHARACTER_SET_NAME) AS NOME FROM MON$ATTACHMENTS A "
               "JOIN RDB$CHARACTER_SETS C ON C.RDB$CHARACTER_SET_ID = A.MON$CHARACTER_SET_ID "
               "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    q.Open();
    return q.FieldByName("NOME").AsString();
}

// Stored bytes of a text column, read back without any conversion.
std::string StoredBytes(SqlConnection& conn, const std::string& column, int codigo) {
    SqlQuery q(conn, "SELECT CAST(" + column + " AS VARCHAR(8000) CHARACTER SET OCTETS) AS B FROM ITEM WHERE CODIGO = " +
                         std::to_string(codigo));
    q.Open();
    return q.FieldByName("B").AsString();
}

std::string StoredBlobBytes(SqlConnection& conn, int codigo) {
    SqlQuery q(conn, "SELECT CAST(XML AS BLOB SUB_TYPE 0) AS B FROM ITEM WHERE CODIGO = " + std::to_string(codigo));
    q.Open();
    return q.FieldByName("B").AsString();
}

class ConexaoWin1252Test : public ::testing::Test {
protected:
    void SetUp() override {
        db_.ExecuteScript(
            "CREATE TABLE ITEM (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60), SIGLA CHAR(6), "
            "DESCRICAO VARCHAR(120), XML BLOB SUB_TYPE TEXT, CRU VARCHAR(40) CHARACTER SET NONE, "
            "BYTES VARCHAR(8) CHARACTER SET OCTETS, BINARIO BLOB SUB_TYPE 0, "
            "TEXTO_CRU BLOB SUB_TYPE TEXT CHARACTER SET NONE);\n"
            // Written by another client (the ERP): isql converts from UTF-8 to the column's WIN1252.
            "INSERT INTO ITEM (CODIGO, NOME, SIGLA, DESCRICAO, XML) VALUES "
            "(1, 'Conceição Ávila', 'ÇÃO', 'Pão de queijo 1kg – “promoção” € œ', '<xProd>Café açúcar</xProd>');");
        conn_.Open();
    }

    testsupport::TestDatabase db_{"bare", {}};
    SqlConnection conn_{ParamsOf(db_.path())};
};

TEST_F(ConexaoWin1252Test, AttachesInTheDatabasesWin1252) {
    EXPECT_EQ(AttachmentCharset(conn_), "WIN1252");
}

TEST_F(ConexaoWin1252Test, TextsAndBlobsReadAndWrittenByteForByte) {
    // Every character here exists in WIN1252; "–", "“", "€" and "œ" lie in its 0x80-0x9F range.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe><det nItem=\"1\"><prod>"
                      "<xProd>Pão de queijo – “promoção” ÀÉÎÕÜ àéîõü ç ñ ß ÿ € œ Š ž</xProd></prod></det></NFe>";
    while (xml.size() < 200000) xml += "<obsCont><xTexto>Observação número " + std::to_string(xml.size()) + "</xTexto></obsCont>";
    struct Case {
        int codigo;
        std::string nome, sigla, descricao, xml;
    };
    Case cases[] = {
        {2, "José Ñandú D'Ávila", "ÁÉ", "Açaí – 500 g “orgânico”", xml},
        {3, "plain ascii", "AB", "", "<a/>"},
        {4, "ÿ€Š", "ÇÇÇÇÇÇ", "", "£¥©®±µ¶·¼½¾"},
    };
    // A VARCHAR(120) holds 120 accented characters (240 bytes of UTF-8).
    for (int i = 0; i < 120; ++i) cases[2].descricao += "ç";
    SqlQuery ins(conn_, "INSERT INTO ITEM (CODIGO, NOME, SIGLA, DESCRICAO, XML) VALUES (:C, :N, :S, :D, :X)");
    for (const auto& c : cases) {
        ins.ParamByName("C").SetInteger(c.codigo);
        ins.ParamByName("N").SetString(c.nome);
        ins.ParamByName("S").SetString(c.sigla);
        ins.ParamByName("D").SetString(c.descricao);
        ins.ParamByName("X").SetBlobText(c.xml);
        ins.ExecSQL();
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codigo);
        SqlQuery q(conn_, "SELECT * FROM ITEM WHERE CODIGO = :C AND NOME = :N");
        q.ParamByName("C").SetInteger(c.codigo);
        q.ParamByName("N").SetString(c.nome);  // compared in WIN1252
        q.Open();
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldByName("NOME").AsString(), c.nome);
        std::string sigla = c.sigla;
        while (Utf8ToWin1252(sigla).size() < 6) sigla += ' ';
        EXPECT_EQ(q.FieldByName("SIGLA").AsString(), sigla);  // CHAR(6): six characters
        EXPECT_EQ(q.FieldByName("DESCRICAO").AsString(), c.descricao);
        EXPECT_EQ(q.FieldByName("XML").AsString(), c.xml);
        // Stored as WIN1252, one byte a character.
        EXPECT_EQ(StoredBytes(conn_, "NOME", c.codigo), Utf8ToWin1252(c.nome));
        EXPECT_EQ(StoredBlobBytes(conn_, c.codigo), Utf8ToWin1252(c.xml));
    }
}

TEST_F(ConexaoWin1252Test, RowsOfAnotherClientAndAccentedSqlTextRead) {
    SqlQuery q(conn_, "SELECT NOME, SIGLA, DESCRICAO, XML, 'constante ção' AS K FROM ITEM "
                      "WHERE NOME LIKE 'Conceição%' AND DESCRICAO CONTAINING 'promoção'");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "Conceição Ávila");
    EXPECT_EQ(q.FieldByName("SIGLA").AsString(), "ÇÃO   ");
    EXPECT_EQ(q.FieldByName("DESCRICAO").AsString(), "Pão de queijo 1kg – “promoção” € œ");
    EXPECT_EQ(q.FieldByName("XML").AsString(), "<xProd>Café açúcar</xProd>");
    EXPECT_EQ(q.FieldByName("K").AsString(), "constante ção");
    EXPECT_EQ(StoredBytes(conn_, "DESCRICAO", 1), "P\xE3o de queijo 1kg \x96 \x93promo\xE7\xE3o\x94 \x80 \x9C");
    // Kept rows and ExecuteDirect go the same way.
    conn_.ExecuteDirect("UPDATE ITEM SET NOME = 'Márcia' WHERE NOME = 'Conceição Ávila'");
    SqlQuery k(conn_, "SELECT NOME FROM ITEM");
    k.KeepRows();
    k.Open();
    ASSERT_EQ(k.RowCount(), 1u);
    EXPECT_EQ(k.FieldByName("NOME").AsString(), "Márcia");
}

TEST_F(ConexaoWin1252Test, CharacterWin1252CannotHoldIsAClearErrorAndNothingIsWritten) {
    struct Case {
        const char* what;
        const char* column;  // the parameter's column
        const char* value;
        const char* shown;   // the character the message names
    };
    const Case cases[] = {
        {"arrow in a name", "NOME", "Seta → aqui", "\"→\" (U+2192)"},
        {"emoji in a description", "DESCRICAO", "Pizza 🍕", "\"🍕\" (U+1F355)"},
        {"cyrillic in the XML blob", "XML", "<xProd>Ж</xProd>", "\"Ж\" (U+0416)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SqlQuery ins(conn_, std::string("INSERT INTO ITEM (CODIGO, ") + c.column + ") VALUES (10, :V)");
        ins.ParamByName("V").SetString(c.value);
        try {
            ins.ExecSQL();
            ADD_FAILURE() << "written";
        } catch (const Erro& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(":V"), std::string::npos) << message;
            EXPECT_NE(message.find(c.shown), std::string::npos) << message;
            EXPECT_NE(message.find("WIN1252"), std::string::npos) << message;
        }
    }
    // In the SQL text itself.
    EXPECT_THROW(conn_.ExecuteDirect("INSERT INTO ITEM (CODIGO, NOME) VALUES (11, 'α')"), Erro);
    SqlQuery literal(conn_, "UPDATE ITEM SET NOME = 'β' WHERE CODIGO = 1");
    EXPECT_THROW(literal.ExecSQL(), Erro);
    SqlQuery q(conn_, "SELECT COUNT(*) AS N, MAX(NOME) AS NOME FROM ITEM");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "Conceição Ávila");  // never a "?"
}

// A NONE column holds what the ERP's program, attached in WIN1252, wrote:
// Windows-1252 text, read and written as such. OCTETS columns and binary
// blobs are stored and read as given.
TEST_F(ConexaoWin1252Test, NoneColumnsHoldWin1252TextOctetsAndBinaryKeepTheirBytes) {
    const std::string texto = "ação – € œ";
    const std::string bytes("\x00\xFF\x80\xC3", 4);
    const std::string binary("\x00\x01\xE3\x80\xFF\xFE", 6);
    SqlQuery ins(conn_, "INSERT INTO ITEM (CODIGO, CRU, BYTES, BINARIO, TEXTO_CRU) VALUES (20, :CRU, :B, :BIN, :T)");
    ins.ParamByName("CRU").SetString(texto);
    ins.ParamByName("B").SetString(bytes);
    ins.ParamByName("BIN").SetBlobText(binary);
    ins.ParamByName("T").SetBlobText(texto);
    ins.ExecSQL();
    SqlQuery q(conn_, "SELECT CRU, BYTES, BINARIO, TEXTO_CRU FROM ITEM WHERE CODIGO = 20 AND CRU = :CRU");
    q.ParamByName("CRU").SetString(texto);
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("CRU").AsString(), texto);
    EXPECT_EQ(q.FieldByName("BYTES").AsString(), bytes);
    EXPECT_EQ(q.FieldByName("BINARIO").AsString(), binary);
    EXPECT_EQ(q.FieldByName("TEXTO_CRU").AsString(), texto);
    EXPECT_EQ(StoredBytes(conn_, "CRU", 20), "a\xE7\xE3o \x96 \x80 \x9C");
    SqlQuery blob(conn_, "SELECT CAST(TEXTO_CRU AS BLOB SUB_TYPE 0) AS B FROM ITEM WHERE CODIGO = 20");
    blob.Open();
    EXPECT_EQ(blob.FieldByName("B").AsString(), "a\xE7\xE3o \x96 \x80 \x9C");
    // What Windows-1252 lacks is the clear error there too.
    SqlQuery seta(conn_, "UPDATE ITEM SET CRU = :CRU WHERE CODIGO = 20");
    seta.ParamByName("CRU").SetString("Seta → 🍕");
    EXPECT_THROW(seta.ExecSQL(), Erro);
    EXPECT_EQ(StoredBytes(conn_, "CRU", 20), "a\xE7\xE3o \x96 \x80 \x9C");
}

// A column the WIN1252 database declares in UTF8 is transliterated by the
// engine to the attachment's WIN1252: what WIN1252 holds reads and writes
// as it is; a character it lacks is the clear error, never a "?" nor
// another character, whether it is written or read.
TEST_F(ConexaoWin1252Test, ColumnsInUtf8AreTransliteratedAndWhatWin1252LacksIsAClearError) {
    conn_.Close();  // the embedded engine lets one process at a time open the file
    db_.ExecuteScript(
        "CREATE TABLE OUTRO (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40) CHARACTER SET UTF8, "
        "TEXTO BLOB SUB_TYPE TEXT CHARACTER SET UTF8);\n"
        // Written by another client in UTF-8: row 2 holds characters WIN1252 lacks.
        "INSERT INTO OUTRO (CODIGO, NOME, TEXTO) VALUES (1, 'Ação – € œ', '<xProd>Café “bom”</xProd>');\n"
        "INSERT INTO OUTRO (CODIGO, NOME) VALUES (2, 'Seta → aqui');\n"
        "INSERT INTO OUTRO (CODIGO, TEXTO) VALUES (3, '<xProd>Ж</xProd>');");
    SqlConnection conn(ParamsOf(db_.path()));
    conn.Open();
    const auto ler = [&](int codigo, const char* coluna) {
        SqlQuery q(conn, std::string("SELECT ") + coluna + " AS V FROM OUTRO WHERE CODIGO = " + std::to_string(codigo));
        q.Open();
        return q.FieldByName("V").AsString();
    };
    EXPECT_EQ(ler(1, "NOME"), "Ação – € œ");
    EXPECT_EQ(ler(1, "TEXTO"), "<xProd>Café “bom”</xProd>");
    for (const auto& [codigo, coluna] : {std::pair<int, const char*>{2, "NOME"}, {3, "TEXTO"}}) {
        try {
            ADD_FAILURE() << coluna << " read as " << ler(codigo, coluna);
        } catch (const Erro& e) {
            EXPECT_NE(std::string(e.what()).find("Cannot transliterate character"), std::string::npos) << e.what();
        }
    }

    // Written through our connection: stored in UTF-8, read back the same.
    SqlQuery ins(conn, "INSERT INTO OUTRO (CODIGO, NOME, TEXTO) VALUES (:C, :N, :T)");
    ins.ParamByName("C").SetInteger(10);
    ins.ParamByName("N").SetString("Açaí “orgânico”");
    ins.ParamByName("T").SetBlobText("<xProd>Pão – 1 kg</xProd>");
    ins.ExecSQL();
    EXPECT_EQ(ler(10, "NOME"), "Açaí “orgânico”");
    EXPECT_EQ(ler(10, "TEXTO"), "<xProd>Pão – 1 kg</xProd>");
    SqlQuery octetos(conn, "SELECT CAST(NOME AS VARCHAR(160) CHARACTER SET OCTETS) AS B FROM OUTRO WHERE CODIGO = 10");
    octetos.Open();
    EXPECT_EQ(octetos.FieldByName("B").AsString(), "Açaí “orgânico”");

    struct Case {
        const char* coluna;
        const char* valor;
        const char* mostrado;  // the character the message names
    };
    for (const Case& c : {Case{"NOME", "Seta → aqui", "\"→\" (U+2192)"}, Case{"TEXTO", "<xProd>Ж</xProd>", "\"Ж\" (U+0416)"}}) {
        SCOPED_TRACE(c.coluna);
        SqlQuery q(conn, std::string("INSERT INTO OUTRO (CODIGO, ") + c.coluna + ") VALUES (11, :V)");
        if (std::string(c.coluna) == "TEXTO") q.ParamByName("V").SetBlobText(c.valor);
        else q.ParamByName("V").SetString(c.valor);
        try {
            q.ExecSQL();
            ADD_FAILURE() << "written";
        } catch (const Erro& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.mostrado), std::string::npos) << message;
            EXPECT_NE(message.find("WIN1252"), std::string::npos) << message;
        }
    }
    SqlQuery n(conn, "SELECT COUNT(*) AS N FROM OUTRO WHERE CODIGO = 11");
    n.Open();
    EXPECT_EQ(n.FieldByName("N").AsInteger(), 0);
}

TEST(ConexaoCharset, DatabaseInUtf8IsAttachedAsUtf8) {
    testsupport::TempDir dir;
    const auto path = dir / "utf8.fdb";
    {
        std::ofstream(dir / "criar.sql") << "SET SQL DIALECT 3;\nSET NAMES UTF8;\nCREATE DATABASE '" << path.string()
                                         << "' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n"
                                            "CREATE TABLE T (NOME VARCHAR(20));\nCOMMIT;\n";
    }
    const std::string cmd = "isql-fb -q -user SYSDBA -i '" + (dir / "criar.sql").string() + "' >'" +
                            (dir / "criar.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    SqlConnection conn(ParamsOf(path));
    conn.Open();
    EXPECT_EQ(AttachmentCharset(conn), "UTF8");
    SqlQuery ins(conn, "INSERT INTO T (NOME) VALUES (:N)");
    ins.ParamByName("N").SetString("Seta → 🍕");  // fits UTF8
    ins.ExecSQL();
    SqlQuery q(conn, "SELECT NOME FROM T");
    q.Open();
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "Seta → 🍕");
    // The next connection to it starts in UTF8 at once, and so does a WIN1252 one in WIN1252.
    SqlConnection again(ParamsOf(path));
    again.Open();
    EXPECT_EQ(AttachmentCharset(again), "UTF8");
}

// Databases made as older ERP installations made them: isql attached in
// WIN1252 runs the script, so the rows are stored as the ERP's program
// stores them.
std::filesystem::path CriarBanco(const testsupport::TempDir& dir, const std::string& charset, int dialect,
                                 const std::string& ddl) {
    const auto path = dir / (charset + ".fdb");
    {
        std::ofstream(dir / "criar.sql", std::ios::binary)
            << Utf8ToWin1252("SET SQL DIALECT " + std::to_string(dialect) + ";\nSET NAMES WIN1252;\nCREATE DATABASE '" +
                             path.string() + "' USER 'SYSDBA' DEFAULT CHARACTER SET " + charset + ";\n" + ddl +
                             "\nCOMMIT;\n");
    }
    const std::string cmd = "isql-fb -q -user SYSDBA -i '" + (dir / "criar.sql").string() + "' >'" +
                            (dir / "criar.log").string() + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return path;
}

std::string Bytes(SqlConnection& conn, const std::string& sql) {
    SqlQuery q(conn, sql);
    q.Open();
    return q.FieldByName("B").AsString();
}

// A database declared in NONE holds Windows-1252 text written by the ERP's
// program: attached as it attaches (WIN1252), read and written as a WIN1252
// database is.
TEST(ConexaoCharset, DatabaseInNoneIsWin1252TextBothWays) {
    testsupport::TempDir dir;
    const auto path = CriarBanco(
        dir, "NONE", 1,
        "CREATE TABLE CLIENTE (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), SIGLA CHAR(4), "
        "OBS BLOB SUB_TYPE TEXT, BYTES VARCHAR(8) CHARACTER SET OCTETS, BINARIO BLOB SUB_TYPE 0);\n"
        "INSERT INTO CLIENTE (CODIGO, NOME, SIGLA, OBS) VALUES (1, \"JOÃO AÇÚCAR\", 'ÇÃO', 'Café “bom” – €');");
    SqlConnection conn(ParamsOf(path));
    conn.Open();
    EXPECT_EQ(AttachmentCharset(conn), "WIN1252");
    EXPECT_EQ(Bytes(conn, "SELECT CAST(NOME AS VARCHAR(40) CHARACTER SET OCTETS) AS B FROM CLIENTE WHERE CODIGO = 1"),
              "JO\xC3O A\xC7\xDA" "CAR");

    // What the ERP wrote reads as UTF-8, found by an accented parameter and an accented constant.
    SqlQuery q(conn, "SELECT NOME, SIGLA, OBS, 'constante ção' AS K FROM CLIENTE WHERE NOME = :N AND OBS CONTAINING 'Café'");
    q.ParamByName("N").SetString("JOÃO AÇÚCAR");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "JOÃO AÇÚCAR");
    EXPECT_EQ(q.FieldByName("SIGLA").AsString(), "ÇÃO ");
    EXPECT_EQ(q.FieldByName("OBS").AsString(), "Café “bom” – €");
    EXPECT_EQ(q.FieldByName("K").AsString(), "constante ção");

    // What we write is stored in Windows-1252, as the ERP's program shows it.
    const std::string bytes("\x00\xFF\x80\xC3", 4);
    const std::string binary("\x00\x01\xE3\x80\xFF\xFE", 6);
    SqlQuery ins(conn, "INSERT INTO CLIENTE (CODIGO, NOME, SIGLA, OBS, BYTES, BINARIO) VALUES (2, :N, :S, :O, :B, :BIN)");
    ins.ParamByName("N").SetString("Conceição");
    ins.ParamByName("S").SetString("Ñá");
    ins.ParamByName("O").SetBlobText("<xProd>Pão – 1 kg</xProd>");
    ins.ParamByName("B").SetString(bytes);
    ins.ParamByName("BIN").SetBlobText(binary);
    ins.ExecSQL();
    EXPECT_EQ(Bytes(conn, "SELECT CAST(NOME AS VARCHAR(40) CHARACTER SET OCTETS) AS B FROM CLIENTE WHERE CODIGO = 2"),
              "Concei\xE7\xE3o");
    EXPECT_EQ(Bytes(conn, "SELECT CAST(OBS AS BLOB SUB_TYPE 0) AS B FROM CLIENTE WHERE CODIGO = 2"),
              "<xProd>P\xE3o \x96 1 kg</xProd>");
    SqlQuery lido(conn, "SELECT NOME, SIGLA, OBS, BYTES, BINARIO FROM CLIENTE WHERE CODIGO = 2");
    lido.Open();
    EXPECT_EQ(lido.FieldByName("NOME").AsString(), "Conceição");
    EXPECT_EQ(lido.FieldByName("SIGLA").AsString(), "Ñá  ");
    EXPECT_EQ(lido.FieldByName("OBS").AsString(), "<xProd>Pão – 1 kg</xProd>");
    EXPECT_EQ(lido.FieldByName("BYTES").AsString(), bytes);
    EXPECT_EQ(lido.FieldByName("BINARIO").AsString(), binary);
    conn.ExecuteDirect("UPDATE CLIENTE SET NOME = 'Márcia' WHERE NOME = 'Conceição'");
    EXPECT_EQ(Bytes(conn, "SELECT CAST(NOME AS VARCHAR(40) CHARACTER SET OCTETS) AS B FROM CLIENTE WHERE CODIGO = 2"),
              "M\xE1rcia");

    // A character Windows-1252 lacks is the clear error, nothing written.
    SqlQuery seta(conn, "UPDATE CLIENTE SET NOME = :N WHERE CODIGO = 2");
    seta.ParamByName("N").SetString("Seta → aqui");
    try {
        seta.ExecSQL();
        ADD_FAILURE() << "written";
    } catch (const Erro& e) {
        EXPECT_NE(std::string(e.what()).find("\"→\" (U+2192)"), std::string::npos) << e.what();
    }

    // Read again by the ERP's program (isql attached in WIN1252).
    conn.Close();
    {
        std::ofstream(dir / "ler.sql") << "SET NAMES WIN1252;\nCONNECT '" << path.string()
                                       << "' USER 'SYSDBA';\nSELECT NOME FROM CLIENTE WHERE CODIGO = 2;\n";
    }
    const std::string cmd = "isql-fb -q -i '" + (dir / "ler.sql").string() + "' >'" + (dir / "ler.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream log(dir / "ler.log", std::ios::binary);
    const std::string saida((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(saida.find("M\xE1rcia"), std::string::npos) << saida;
}

// A column that holds an XML document (the note's, the answer's, the
// batch's...) holds the document's own bytes, UTF-8 as it declares, in a
// database in NONE as in one in WIN1252: what the point of sale stored is
// read byte for byte, what we write is stored as given, whichever way the
// statement names the column; the ERP's texts beside it stay Windows-1252.
// A document an earlier build stored converted to Windows-1252 reads as
// the UTF-8 it was.
TEST(ConexaoCharset, XmlDocumentColumnsHoldTheDocumentsOwnUtf8) {
    const std::string documento =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe><xNome>MERCADO SÃO JOÃO</xNome><xProd>Seta → açúcar"
        "</xProd></NFe>";
    const std::string emWin1252 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><lote>Pão – €</lote>";
    for (const std::string charset : {"NONE", "WIN1252"}) {
        SCOPED_TRACE(charset);
        testsupport::TempDir dir;
        // The script goes to isql in Windows-1252: the document's own UTF-8
        // bytes are given as the Windows-1252 text they spell, so that they
        // reach the column as they are (isql keeps its bytes for these columns).
        const auto path = CriarBanco(
            dir, charset, 1,
            "CREATE TABLE COMPLNFCE (NUMNFCE VARCHAR(10) NOT NULL PRIMARY KEY, NOME VARCHAR(60), "
            "NFCEASSINADAXML BLOB SUB_TYPE TEXT, XMLLOTE BLOB SUB_TYPE TEXT, PROTNFEASSINADAXML BLOB SUB_TYPE TEXT, "
            "OBS BLOB SUB_TYPE TEXT);\n"
            "INSERT INTO COMPLNFCE (NUMNFCE, NOME, NFCEASSINADAXML, XMLLOTE, OBS) VALUES ('1', 'JOÃO', '" +
                Win1252ToUtf8(documento) + "', '" + emWin1252 + "', 'Café – €');");
        SqlConnection conn(ParamsOf(path));
        conn.Open();
        const auto armazenado = [&](const std::string& coluna, const std::string& numero) {
            return Bytes(conn, "SELECT CAST(" + coluna + " AS BLOB SUB_TYPE 0) AS B FROM COMPLNFCE WHERE NUMNFCE = '" +
                                   numero + "'");
        };
        ASSERT_EQ(armazenado("NFCEASSINADAXML", "1"), documento);

        // Read byte for byte, by its name or an alias; the ERP's texts as Windows-1252.
        SqlQuery q(conn, "SELECT C.NFCEASSINADAXML, C.NFCEASSINADAXML AS OUTRO, XMLLOTE, NOME, OBS FROM COMPLNFCE C");
        q.Open();
        EXPECT_EQ(q.FieldByName("NFCEASSINADAXML").AsString(), documento);
        EXPECT_EQ(q.FieldByName("OUTRO").AsString(), documento);
        EXPECT_EQ(q.FieldByName("XMLLOTE").AsString(), emWin1252);  // stored converted by an earlier build
        EXPECT_EQ(q.FieldByName("NOME").AsString(), "JOÃO");
        EXPECT_EQ(q.FieldByName("OBS").AsString(), "Café – €");
        q.Close();

        // Written as given, in each form a statement takes.
        SqlQuery ins(conn, "INSERT INTO COMPLNFCE (NUMNFCE, NOME, NFCEASSINADAXML, OBS) VALUES (:N, :NOME, :XML, :OBS)");
        ins.ParamByName("N").SetString("2");
        ins.ParamByName("NOME").SetString("Conceição");
        ins.ParamByName("XML").SetBlobText(documento);
        ins.ParamByName("OBS").SetBlobText("Pão – €");
        ins.ExecSQL();
        SqlQuery upd(conn, "UPDATE COMPLNFCE C SET C.XMLLOTE = :LOTE, NOME = :NOME WHERE NUMNFCE = :N");
        upd.ParamByName("LOTE").SetBlobText(documento);
        upd.ParamByName("NOME").SetString("Márcia");
        upd.ParamByName("N").SetString("2");
        upd.ExecSQL();
        SqlQuery iif(conn, "UPDATE COMPLNFCE SET PROTNFEASSINADAXML = iif((PROTNFEASSINADAXML IS NULL OR "
                           "PROTNFEASSINADAXML = ''), :PROC, PROTNFEASSINADAXML) WHERE NUMNFCE = :N");
        iif.ParamByName("PROC").SetBlobText(documento);
        iif.ParamByName("N").SetString("2");
        iif.ExecSQL();
        SqlQuery ou(conn, "UPDATE OR INSERT INTO COMPLNFCE (NUMNFCE, XMLLOTE) VALUES (:N, :LOTE) MATCHING (NUMNFCE)");
        ou.ParamByName("N").SetString("3");
        ou.ParamByName("LOTE").SetBlobText(documento);
        ou.ExecSQL();
        // Bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) too.
        const std::string indefinidos = "<?xml version=\"1.0\"?><x>Ёлка Łódź ō Ő ŝ</x>";
        SqlQuery outro(conn, "INSERT INTO COMPLNFCE (NUMNFCE, NFCEASSINADAXML) VALUES ('4', :XML)");
        outro.ParamByName("XML").SetBlobText(indefinidos);
        outro.ExecSQL();
        struct Gravado {
            const char* coluna;
            const char* numero;
            const std::string& texto;
        };
        for (const Gravado& g : {Gravado{"NFCEASSINADAXML", "2", documento}, Gravado{"XMLLOTE", "2", documento},
                                 Gravado{"PROTNFEASSINADAXML", "2", documento}, Gravado{"XMLLOTE", "3", documento},
                                 Gravado{"NFCEASSINADAXML", "4", indefinidos}}) {
            SCOPED_TRACE(std::string(g.coluna) + " " + g.numero);
            EXPECT_EQ(armazenado(g.coluna, g.numero), g.texto);
            SqlQuery lido(conn,
                          std::string("SELECT ") + g.coluna + " FROM COMPLNFCE WHERE NUMNFCE = '" + g.numero + "'");
            lido.Open();
            EXPECT_EQ(lido.FieldByName(g.coluna).AsString(), g.texto);
        }
        EXPECT_EQ(Bytes(conn, "SELECT CAST(NOME AS VARCHAR(60) CHARACTER SET OCTETS) AS B FROM COMPLNFCE "
                              "WHERE NUMNFCE = '2'"),
                  "M\xE1rcia");
        EXPECT_EQ(armazenado("OBS", "2"), "P\xE3o \x96 \x80");
    }
}

// A UTF8 database stays attached as UTF8; a column of it declared NONE
// holds Windows-1252 text like every NONE column, the others UTF-8.
TEST(ConexaoCharset, NoneColumnOfAUtf8DatabaseIsWin1252Text) {
    testsupport::TempDir dir;
    const auto path = CriarBanco(dir, "UTF8", 3,
                                 "CREATE TABLE T (CODIGO INTEGER, NOME VARCHAR(20), CRU VARCHAR(20) CHARACTER SET NONE, "
                                 "TEXTO BLOB SUB_TYPE TEXT CHARACTER SET NONE);\n"
                                 "INSERT INTO T VALUES (1, 'Açaí', 'Açaí', 'Pão – €');");
    SqlConnection conn(ParamsOf(path));
    conn.Open();
    EXPECT_EQ(AttachmentCharset(conn), "UTF8");
    SqlQuery ins(conn, "INSERT INTO T (CODIGO, NOME, CRU, TEXTO) VALUES (2, :N, :C, :T)");
    ins.ParamByName("N").SetString("Seta → 🍕");
    ins.ParamByName("C").SetString("Conceição");
    ins.ParamByName("T").SetBlobText("Pão – €");
    ins.ExecSQL();
    SqlQuery q(conn, "SELECT NOME, CRU, TEXTO, CAST(CRU AS VARCHAR(20) CHARACTER SET OCTETS) AS B FROM T ORDER BY CODIGO");
    q.Open();
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "Açaí");
    EXPECT_EQ(q.FieldByName("CRU").AsString(), "Açaí");
    EXPECT_EQ(q.FieldByName("TEXTO").AsString(), "Pão – €");
    EXPECT_EQ(q.FieldByName("B").AsString(), "A\xE7" "a\xED");
    q.Next();
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "Seta → 🍕");
    EXPECT_EQ(q.FieldByName("CRU").AsString(), "Conceição");
    EXPECT_EQ(q.FieldByName("TEXTO").AsString(), "Pão – €");
    EXPECT_EQ(q.FieldByName("B").AsString(), "Concei\xE7\xE3o");
}

}  // namespace
