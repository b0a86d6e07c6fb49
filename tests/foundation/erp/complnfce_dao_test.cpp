// ctest-label: complnfce
// ctest-needs: firebird
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "erp_test_database.h"
#include "foundation/database/entity_rows.h"
#include "foundation/erp/complnfce_dao.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/logging/logs.h"
#include "foundation/util/errors.h"
#include "support/temp_dir.h"

using foundation::DateTime;
using foundation::SqlQuery;
using foundation::TComplnfce;
using foundation::TComplnfceDao;

namespace {

const std::string kChave = "35240112345678000195650010000000101000000107";
const std::string kOnde = " WHERE CODEMPRESA = '1' AND NUMNFCE = '10' AND SERIE = '01'";

class ComplnfceDao : public ::testing::Test {
protected:
    ComplnfceDao() { foundation::ResetLogsForTests(); }
    ~ComplnfceDao() override { foundation::ResetLogsForTests(); }

    // A row with the key alone: every other column NULL.
    void NotaVazia(const std::string& empresa, const std::string& numero, const std::string& serie) {
        banco_.Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE) VALUES ('" + empresa + "', '" + numero +
                        "', '" + serie + "')");
    }

    // A row with every column filled.
    void NotaCompleta(const std::string& empresa, const std::string& numero, const std::string& serie) {
        banco_.Executar(
            "INSERT INTO COMPLNFCE VALUES ('" + empresa + "', '" + numero + "', '" + serie + "', 'T', '" + kChave +
            "', '<NFe>assinada</NFe>', '<retorno/>', '<canc/>', '135240000000001', '2024-01-10 10:20:30', 'N', '2', "
            "'', 'S', '<cancAss/>', '<nfeProc/>', '<sitServ/>', '<recebimento/>', '100', '2024-01-10 10:19:00', "
            "'2024-01-10 10:21:00', 'Autorizado o uso', 1, 0, '', '<enviNFe/>', '12345678909', '', 'José da Silva', "
            "'jose@example.com', 'https://qr?p=1', '4.00', '100', '" + kChave + "', '2024-01-10 11:00:00', 2, "
            "'200', 'Mensagem ao contribuinte', 'S')");
    }

    void Venda(const std::string& empresa, const std::string& numero, const std::string& serie,
               const std::string& data, const std::string& hora, const std::string& status) {
        banco_.Executar("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, DT_EMISSAO, HORASAIDA, CANCELADO) VALUES ('" +
                        empresa + "', '" + numero + "', '" + serie + "', '" + data + "', '" + hora + "', 'N')");
        banco_.Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS) VALUES ('" + empresa + "', '" +
                        numero + "', '" + serie + "', '" + status + "')");
    }

    bool Nulo(const std::string& coluna, const std::string& onde = kOnde) {
        return banco_.Valor("SELECT " + coluna + " FROM COMPLNFCE" + onde).IsNull();
    }
    std::string Texto(const std::string& coluna, const std::string& onde = kOnde) {
        return banco_.Valor("SELECT " + coluna + " FROM COMPLNFCE" + onde).AsString();
    }

    testsupport::ProgramFolderGuard pasta_;
    erptest::BancoErp banco_;
    TComplnfceDao dao_{banco_.conexao()};
};

TEST_F(ComplnfceDao, ReadsEveryColumn) {
    NotaCompleta("1", "10", "01");
    auto c = dao_.buscaPorChave(foundation::TIdentidadeNota("1", "10", "1"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Codempresa, "1");
    EXPECT_EQ(c->Numnfce, "10");
    EXPECT_EQ(c->Serie, "01");
    EXPECT_EQ(c->Status, "T");
    EXPECT_EQ(c->Chaveacesso, kChave);
    EXPECT_EQ(c->Nfceassinadaxml, "<NFe>assinada</NFe>");
    EXPECT_EQ(c->Retornoautorizacaoxml, "<retorno/>");
    EXPECT_EQ(c->Cancelamentoxml, "<canc/>");
    EXPECT_EQ(c->Protocolo, "135240000000001");
    EXPECT_EQ(c->Datahoraprotocolo, DateTime::FromParts(2024, 1, 10, 10, 20, 30));
    EXPECT_EQ(c->Impdanfe, "N");
    EXPECT_EQ(c->Tipoambiente, "2");
    EXPECT_EQ(c->Motivocanc, "");
    EXPECT_EQ(c->Statuscontingencia, "S");
    EXPECT_EQ(c->Cancelassinadaxml, "<cancAss/>");
    EXPECT_EQ(c->Protnfeassinadaxml, "<nfeProc/>");
    EXPECT_EQ(c->Sitservxml, "<sitServ/>");
    EXPECT_EQ(c->Recebimentoxml, "<recebimento/>");
    EXPECT_EQ(c->Statusproc, "100");
    EXPECT_EQ(c->Datahoraemissao, DateTime::FromParts(2024, 1, 10, 10, 19));
    EXPECT_EQ(c->Ultimatransmissao, DateTime::FromParts(2024, 1, 10, 10, 21));
    EXPECT_EQ(c->Ultimoretornosefaz, "Autorizado o uso");
    EXPECT_EQ(c->Sincemissao, 1);
    EXPECT_EQ(c->Sinccancelamento, 0);
    EXPECT_EQ(c->Sincerro, "");
    EXPECT_EQ(c->Xmllote, "<enviNFe/>");
    EXPECT_EQ(c->Cpfcnpj, "12345678909");
    EXPECT_EQ(c->IdEstrangeiro, "");
    EXPECT_EQ(c->Nome, "José da Silva");
    EXPECT_EQ(c->Email, "jose@example.com");
    EXPECT_EQ(c->Qrcode, "https://qr?p=1");
    EXPECT_EQ(c->VersaoLayout, "4.00");
    EXPECT_EQ(c->CODRETORNOSEFAZ, "100");
    EXPECT_EQ(c->CHAVEACESSOORIGINAL, kChave);
    EXPECT_EQ(c->DATAHORACONSULTA, DateTime::FromParts(2024, 1, 10, 11));
    EXPECT_EQ(c->CONTACONSULTA, 2);

    EXPECT_FALSE(dao_.buscaPorChave(foundation::TIdentidadeNota("1", "10", "2")));
    EXPECT_FALSE(dao_.buscaPorChave(foundation::TIdentidadeNota("2", "10", "1")));
    EXPECT_THROW(foundation::TIdentidadeNota("1", "0'OR'1'='1", "1"), foundation::Erro);  // no note: refused
    // A key longer than its column cannot name a row: the database says so.
    EXPECT_THROW(dao_.buscaPorChave(foundation::TIdentidadeNota("1", "12345678901", "1")), foundation::Erro);
}

// A row whose optional columns are all NULL reads as empty texts, zeros and
// null dates, and an unrelated change written back leaves them NULL (no
// 30/12/1899, no empty blob, no 0 where NULL was).
TEST_F(ComplnfceDao, NullColumnsSurviveReadAndWriteBack) {
    NotaVazia("1", "10", "01");
    auto c = dao_.buscaPorChave(foundation::TIdentidadeNota("1", "10", "01"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Status, "");
    EXPECT_EQ(c->Nfceassinadaxml, "");
    EXPECT_EQ(c->Sincemissao, 0);
    EXPECT_EQ(c->CONTACONSULTA, 0);
    for (const DateTime* d : {&c->Datahoraprotocolo, &c->Datahoraemissao, &c->Ultimatransmissao, &c->DATAHORACONSULTA})
        EXPECT_TRUE(d->IsNull());

    c->Impdanfe = "S";
    EXPECT_TRUE(dao_.atualiza(*c));
    EXPECT_EQ(Texto("IMPDANFE"), "S");
    for (const char* coluna :
         {"STATUS", "CHAVEACESSO", "NFCEASSINADAXML", "PROTOCOLO", "DATAHORAPROTOCOLO", "DATAHORAEMISSAO",
          "ULTIMATRANSMISSAO", "DATAHORACONSULTA", "SINCEMISSAO", "SINCCANCELAMENTO", "CONTACONSULTA", "XMLLOTE",
          "QRCODE", "VERSAOLAYOUT", "CHAVEACESSOORIGINAL", "CODMENSAGEMSEFAZ", "MENSAGEMSEFAZ"})
        EXPECT_TRUE(Nulo(coluna)) << coluna;
}

TEST_F(ComplnfceDao, DatesWriteAsSetAndClearToNull) {
    NotaVazia("1", "10", "01");
    auto c = dao_.buscaPorChave(foundation::TIdentidadeNota("1", "10", "01"));
    ASSERT_TRUE(c);
    c->Datahoraprotocolo = DateTime::FromParts(2024, 2, 29, 23, 59, 58, 123);
    c->Datahoraemissao = DateTime::FromParts(2024, 2, 29, 23, 59, 0);
    c->Ultimatransmissao = DateTime::FromParts(2023, 12, 31, 0, 0, 1);
    c->DATAHORACONSULTA = DateTime::FromParts(2024, 3, 1);
    ASSERT_TRUE(dao_.atualiza(*c));

    auto lido = dao_.buscaPorChave(foundation::TIdentidadeNota("1", "10", "01"));
    EXPECT_EQ(lido->Datahoraprotocolo, c->Datahoraprotocolo);
    EXPECT_EQ(lido->Datahoraemissao, c->Datahoraemissao);
    EXPECT_EQ(lido->Ultimatransmissao, c->Ultimatransmissao);
    EXPECT_EQ(lido->DATAHORACONSULTA, c->DATAHORACONSULTA);

    // Unset again: NULL in all four, never the date 30/12/1899.
    lido->Datahoraprotocolo = lido->Datahoraemissao = lido->Ultimatransmissao = lido->DATAHORACONSULTA = DateTime();
    ASSERT_TRUE(dao_.atualiza(*lido));
    for (const char* coluna : {"DATAHORAPROTOCOLO", "DATAHORAEMISSAO", "ULTIMATRANSMISSAO", "DATAHORACONSULTA"})
        EXPECT_TRUE(Nulo(coluna)) << coluna;
}

// Rows written earlier with the date 0 for "no date" read as unset and stay
// as they are unless the caller sets them.
TEST_F(ComplnfceDao, StoredDateZeroReadsAsUnset) {
    NotaVazia("1", "10", "01");
    banco_.Executar("UPDATE COMPLNFCE SET DATAHORAPROTOCOLO = '1899-12-30', DATAHORAEMISSAO = '1899-12-30'" + kOnde);
    auto c = dao_.buscaPorChave(foundation::TIdentidadeNota("1", "10", "1"));
    EXPECT_TRUE(c->Datahoraprotocolo.IsNull());
    EXPECT_TRUE(c->Datahoraemissao.IsNull());
    c->Status = "A";
    ASSERT_TRUE(dao_.atualiza(*c));
    EXPECT_EQ(banco_.Valor("SELECT DATAHORAPROTOCOLO FROM COMPLNFCE" + kOnde).AsDateTime(),
              DateTime::FromParts(1899, 12, 30));
}

// The table holds the stored form of the series, the record the numeric
// one; a record read writes back to the row it came from.
TEST_F(ComplnfceDao, SeriesRoundTrip) {
    struct Caso {
        std::string gravada, pedida, noRegistro;
    };
    const Caso casos[] = {
        {"01", "1", "01"},     {"01", "001", "01"},  {"10", "010", "10"}, {"B0", "920", "920"},
        {"A5", "915", "915"},  {"G9", "979", "979"}, {"U", "U", "U"},     {"890", "890", "890"},
    };
    // A series the letters do not explain names no note: refused before any look-up.
    EXPECT_THROW(foundation::TIdentidadeNota("1", "100", "XYZ"), foundation::Erro);
    int numero = 100;
    for (const Caso& caso : casos) {
        const std::string n = std::to_string(++numero);
        NotaVazia("1", n, caso.gravada);
        auto c = dao_.buscaPorChave(foundation::TIdentidadeNota("1", n, caso.pedida));
        ASSERT_TRUE(c) << caso.gravada;
        EXPECT_EQ(c->Serie, caso.noRegistro) << caso.gravada;

        c->Status = "A";
        EXPECT_TRUE(dao_.atualiza(*c)) << caso.gravada;
        const std::string onde = " WHERE NUMNFCE = '" + n + "'";
        EXPECT_EQ(Texto("STATUS", onde + " AND SERIE = '" + caso.gravada + "'"), "A") << caso.gravada;
        EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM COMPLNFCE" + onde).AsInteger(), 1) << caso.gravada;
    }
}

// What another connection writes between the read and the write-back
// survives: only the columns this caller changed are written.
TEST_F(ComplnfceDao, ConcurrentChangeOnAnotherConnectionSurvives) {
    NotaCompleta("1", "10", "01");
    auto c = dao_.buscaPorChave(foundation::TIdentidadeNota("1", "10", "1"));
    ASSERT_TRUE(c);

    foundation::SqlConnection outra(erptest::Parametros(banco_.db()));
    outra.ExecuteDirect("UPDATE COMPLNFCE SET DATAHORACONSULTA = '2024-01-10 12:00:00', CONTACONSULTA = 5, "
                        "SINCEMISSAO = 2, XMLLOTE = '<enviNFe>novo</enviNFe>'" + kOnde);

    c->Impdanfe = "S";
    ASSERT_TRUE(dao_.atualiza(*c));
    EXPECT_EQ(Texto("IMPDANFE"), "S");
    EXPECT_EQ(Texto("CONTACONSULTA"), "5");
    EXPECT_EQ(Texto("SINCEMISSAO"), "2");
    EXPECT_EQ(Texto("XMLLOTE"), "<enviNFe>novo</enviNFe>");
    EXPECT_EQ(banco_.Valor("SELECT DATAHORACONSULTA FROM COMPLNFCE" + kOnde).AsDateTime(),
              DateTime::FromParts(2024, 1, 10, 12));

    // After a write the record counts as read with its values: a second
    // write-back does not repeat the first one's columns.
    outra.ExecuteDirect("UPDATE COMPLNFCE SET IMPDANFE = 'N'" + kOnde);
    c->Status = "A";
    ASSERT_TRUE(dao_.atualiza(*c));
    EXPECT_EQ(Texto("STATUS"), "A");
    EXPECT_EQ(Texto("IMPDANFE"), "N");

    // A record written back unchanged writes nothing.
    outra.ExecuteDirect("UPDATE COMPLNFCE SET STATUS = 'D'" + kOnde);
    EXPECT_TRUE(dao_.atualiza(*c));
    EXPECT_EQ(Texto("STATUS"), "D");
}

// A record the caller built itself writes the columns it set, not empty
// texts over the stored XML.
TEST_F(ComplnfceDao, RecordBuiltByTheCallerWritesOnlyWhatItSet) {
    NotaCompleta("1", "10", "01");
    TComplnfce c;
    c.Codempresa = "1";
    c.Numnfce = "10";
    c.Serie = "1";
    c.Status = "R";
    c.CONTACONSULTA = 3;
    ASSERT_TRUE(dao_.atualiza(c));
    EXPECT_EQ(Texto("STATUS"), "R");
    EXPECT_EQ(Texto("CONTACONSULTA"), "3");
    EXPECT_EQ(Texto("NFCEASSINADAXML"), "<NFe>assinada</NFe>");
    EXPECT_EQ(Texto("PROTNFEASSINADAXML"), "<nfeProc/>");
    EXPECT_EQ(Texto("NOME"), "José da Silva");
    EXPECT_FALSE(Nulo("DATAHORAPROTOCOLO"));

    // Another spelling of the same series is still the row that was read.
    auto mesma = dao_.buscaPorChave(foundation::TIdentidadeNota("1", "10", "1"));
    banco_.Executar("UPDATE COMPLNFCE SET NOME = 'Maria'" + kOnde);
    mesma->Serie = "001";
    mesma->Impdanfe = "S";
    ASSERT_TRUE(dao_.atualiza(*mesma));
    EXPECT_EQ(Texto("IMPDANFE"), "S");
    EXPECT_EQ(Texto("NOME"), "Maria");
    banco_.Executar("UPDATE COMPLNFCE SET NOME = 'José da Silva'" + kOnde);

    // A record read under one key and moved to another by the caller is
    // written as a record of its own under the new key.
    NotaCompleta("1", "11", "01");
    auto movido = dao_.buscaPorChave(foundation::TIdentidadeNota("1", "10", "1"));
    movido->Numnfce = "11";
    movido->Email = "outro@example.com";
    ASSERT_TRUE(dao_.atualiza(*movido));
    const std::string onze = " WHERE NUMNFCE = '11'";
    EXPECT_EQ(Texto("EMAIL", onze), "outro@example.com");
    EXPECT_EQ(Texto("STATUS", onze), "R");  // set in the record, differs from an empty one
    EXPECT_EQ(Texto("EMAIL"), "jose@example.com");
}

TEST_F(ComplnfceDao, UpdateOfAKeyWithoutRowReturnsFalseAndLogs) {
    TComplnfce c;
    c.Codempresa = "1";
    c.Numnfce = "999";
    c.Serie = "1";
    c.Status = "A";
    EXPECT_FALSE(dao_.atualiza(c));

    // A record read from a row that was deleted meanwhile.
    NotaVazia("1", "10", "01");
    auto lido = dao_.buscaPorChave(foundation::TIdentidadeNota("1", "10", "1"));
    banco_.Executar("DELETE FROM COMPLNFCE" + kOnde);
    EXPECT_FALSE(dao_.atualiza(*lido));  // unchanged
    lido->Status = "A";
    EXPECT_FALSE(dao_.atualiza(*lido));
    EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM COMPLNFCE").AsInteger(), 0);

    foundation::ResetLogsForTests();
    std::string log;
    for (const auto& f : std::filesystem::recursive_directory_iterator(pasta_.path()))
        if (f.is_regular_file()) log += testsupport::ReadFile(f.path());
    EXPECT_NE(log.find("Nenhuma NFC-e em COMPLNFCE com empresa \"1\", número \"999\" e série \"01\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("número \"10\""), std::string::npos) << log;
}

// An update the database refuses changes nothing and reports the class and
// the database's reason.
TEST_F(ComplnfceDao, RefusedUpdateReportsTheReasonAndChangesNothing) {
    NotaCompleta("1", "10", "01");
    struct Caso {
        const char* nome;
        void (*estragar)(TComplnfce&);
        const char* motivo;
    };
    const Caso casos[] = {
        {"key of 45 characters", [](TComplnfce& c) { c.Chaveacesso = kChave + "0"; }, "truncation"},
        {"text the table's charset cannot hold", [](TComplnfce& c) { c.Email = "jos\u2713@example.com"; },
         "não representa"},
    };
    for (const Caso& caso : casos) {
        auto c = dao_.buscaPorChave(foundation::TIdentidadeNota("1", "10", "1"));
        c->Status = "A";
        c->Email = "novo@example.com";
        caso.estragar(*c);
        try {
            dao_.atualiza(*c);
            ADD_FAILURE() << caso.nome << ": no error";
        } catch (const foundation::Erro& e) {
            const std::string texto = e.what();
            const std::string inicio = "Ocorreu um erro ao tentar atualizar os dados da TComplnfceDao.\rMotivo: ";
            EXPECT_EQ(texto.substr(0, inicio.size()), inicio) << texto;
            EXPECT_NE(texto.find(caso.motivo), std::string::npos) << texto;
        }
        EXPECT_EQ(Texto("STATUS"), "T") << caso.nome;
        EXPECT_EQ(Texto("EMAIL"), "jose@example.com") << caso.nome;
        EXPECT_EQ(Texto("CHAVEACESSO"), kChave) << caso.nome;
        EXPECT_EQ(Texto("NFCEASSINADAXML"), "<NFe>assinada</NFe>") << caso.nome;

        // The record is still the one read: put right, it writes.
        c->Chaveacesso = kChave;
        c->Nfceassinadaxml = "<NFe>assinada</NFe>";
        c->Email = "novo@example.com";
        EXPECT_TRUE(dao_.atualiza(*c)) << caso.nome;
        EXPECT_EQ(Texto("STATUS"), "A") << caso.nome;
        banco_.Executar("UPDATE COMPLNFCE SET STATUS = 'T', EMAIL = 'jose@example.com'" + kOnde);
    }
}

TEST_F(ComplnfceDao, LongXmlWithAccentsRoundTrips) {
    NotaCompleta("1", "10", "01");
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe>";
    while (xml.size() < 1024 * 1024) xml += "<xProd>CAFÉ TORRADO Ação Pão Ç ñ º ª € “aspas”</xProd>";
    xml += "</NFe>";

    auto c = dao_.buscaPorChave(foundation::TIdentidadeNota("1", "10", "1"));
    c->Nfceassinadaxml = xml;
    c->Protnfeassinadaxml = xml + "<protNFe/>";
    ASSERT_TRUE(dao_.atualiza(*c));

    auto lido = dao_.buscaPorChave(foundation::TIdentidadeNota("1", "10", "1"));
    EXPECT_EQ(lido->Nfceassinadaxml.size(), xml.size());
    EXPECT_TRUE(lido->Nfceassinadaxml == xml);
    EXPECT_TRUE(lido->Protnfeassinadaxml == xml + "<protNFe/>");
    EXPECT_EQ(lido->Xmllote, "<enviNFe/>");
    EXPECT_EQ(lido->Cancelassinadaxml, "<cancAss/>");
}

TEST_F(ComplnfceDao, NewestDeniedNote) {
    EXPECT_FALSE(dao_.buscaUltimaDenegada("1"));  // no notes at all

    Venda("1", "1", "01", "2024-01-10", "10:00:00", "A");
    EXPECT_FALSE(dao_.buscaUltimaDenegada("1"));

    // A newer denied note of another company does not count for this one.
    Venda("2", "1", "01", "2024-01-11", "09:00:00", "D");
    EXPECT_FALSE(dao_.buscaUltimaDenegada("1"));
    auto outra = dao_.buscaUltimaDenegada("2");
    ASSERT_TRUE(outra);
    EXPECT_EQ(outra->Codempresa, "2");

    // Newest by date, then by exit time.
    Venda("1", "2", "B0", "2024-01-11", "08:00:00", "D");
    auto d = dao_.buscaUltimaDenegada("1");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Numnfce, "2");
    EXPECT_EQ(d->Serie, "920");
    EXPECT_EQ(d->Status, "D");

    // An older denied note behind a newer note of another status: none.
    Venda("1", "3", "01", "2024-01-11", "08:30:00", "T");
    EXPECT_FALSE(dao_.buscaUltimaDenegada("1"));

    // The record it gives writes back like any other.
    Venda("1", "4", "01", "2024-01-11", "18:00:00", "D");
    auto ultima = dao_.buscaUltimaDenegada("1");
    ASSERT_TRUE(ultima);
    EXPECT_EQ(ultima->Numnfce, "4");
    ultima->Ultimoretornosefaz = "Uso denegado";
    EXPECT_TRUE(dao_.atualiza(*ultima));
    EXPECT_EQ(Texto("ULTIMORETORNOSEFAZ", " WHERE CODEMPRESA = '1' AND NUMNFCE = '4'"), "Uso denegado");
}

// The texts name the columns of the table in its order; the UPDATE text
// runs against the table with every parameter bound from a record.
TEST_F(ComplnfceDao, SqlTexts) {
    const std::string select = TComplnfceDao::getSqlSelect();
    EXPECT_EQ(select.substr(0, 50), "SELECT Complnfce.Codempresa, Complnfce.Numnfce, Co");
    EXPECT_NE(select.find("Complnfce.DATAHORACONSULTA, Complnfce.CONTACONSULTA FROM Complnfce WHERE 1=1 AND "
                          "CODEMPRESA = :CODEMPRESA AND NUMNFCE = :NUMNFCE AND SERIE = :SERIE"),
              std::string::npos)
        << select;

    const std::string update = TComplnfceDao::getSqlUpdate();
    EXPECT_EQ(update.substr(0, 45), "UPDATE Complnfce SET Complnfce.Status = :Stat");
    EXPECT_EQ(update.find("Complnfce.Codempresa ="), std::string::npos);
    EXPECT_NE(update.find("Complnfce.CONTACONSULTA = :CONTACONSULTA WHERE 1=1 AND CODEMPRESA = :CODEMPRESA"),
              std::string::npos);

    NotaCompleta("1", "10", "01");
    auto c = dao_.buscaPorChave(foundation::TIdentidadeNota("1", "10", "1"));
    c->Status = "A";
    SqlQuery q(banco_.conexao(), update);
    for (const auto& nome : q.ParamNames()) {
        if (nome == "CODEMPRESA" || nome == "NUMNFCE" || nome == "SERIE") continue;
        q.ParamByName(nome).SetValue(foundation::GetProperty(*c, nome));
    }
    q.ParamByName("CODEMPRESA").SetString("1");
    q.ParamByName("NUMNFCE").SetString("10");
    q.ParamByName("SERIE").SetString("01");
    EXPECT_EQ(q.ExecSQL(), 1);
    EXPECT_EQ(Texto("STATUS"), "A");
    EXPECT_EQ(q.ParamNames().size(), 36u);
}

}  // namespace
