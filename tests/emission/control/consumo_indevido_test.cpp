// ctest-label: control
// ctest-needs: firebird
#include "emission/control/consumo_indevido_bo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "emission/control/rejeicoes_emissao_dao.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/session/sessao.h"
#include "foundation/util/date_time.h"
#include "foundation/util/errors.h"
#include "support/test_database.h"

using namespace emission;
using foundation::DateTime;
using foundation::ScopedClock;
using foundation::SqlConnection;
using foundation::SqlQuery;

namespace {

const std::vector<std::string> kTabelas = {"schema/100_filiais.sql", "schema/110_paranfce.sql",
                                           "schema/450_rejeicoesemissao.sql", "test/450_control_erp.sql"};

// A note of branch 01 (the service works on the session's branch).
foundation::TIdentidadeNota Nota(const std::string& numero, const std::string& serie) {
    return foundation::TIdentidadeNota("01", numero, serie);
}

foundation::ConnectionParams Parametros(const testsupport::TestDatabase& db) {
    foundation::ConnectionParams p;
    p.database = db.path().string();
    return p;
}

const DateTime kAgora = DateTime::FromParts(2024, 5, 20, 14, 30, 0);

class ConsumoIndevido : public ::testing::Test {
protected:
    ConsumoIndevido() : db_("control", kTabelas), conexao_(Parametros(db_)), relogio_(kAgora) {
        conexao_.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, CGC) VALUES ('01', '12345678000190')");
        conexao_.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, CGC) VALUES ('02', '12345678000270')");
        Logar("01");
    }

    void Logar(const std::string& empresa) { foundation::TSessao::getInstancia().setFilialLogada(empresa, &conexao_); }

    TConsumoIndevidoBO bo() { return TConsumoIndevidoBO::getInstancia(&conexao_); }

    void Rejeitar(int cStat, int vezes, const std::string& numero = "00000123", const std::string& serie = "10",
                  const std::string& empresa = "01") {
        if (empresa != "01") Logar(empresa);
        for (int i = 0; i < vezes; ++i) ASSERT_TRUE(bo().registrarRejeicao(cStat, Nota(numero, serie)));
        if (empresa != "01") Logar("01");
    }

    int Contar(const std::string& sql) {
        SqlQuery q(conexao_, sql);
        q.Open();
        return q.Fields().at(0).AsInteger();
    }

    // A complement row with its consultation window (start null = NULL).
    void Complemento(const std::string& numero, const std::string& serie, DateTime inicio,
                     std::optional<int> conta) {
        SqlQuery q(conexao_,
                   "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, ULTIMORETORNOSEFAZ, DATAHORACONSULTA, "
                   "CONTACONSULTA) VALUES ('01', :N, :S, 'T', 'original', :D, :C)");
        q.ParamByName("N").SetString(numero);
        q.ParamByName("S").SetString(serie);
        q.ParamByName("D").SetDateTime(inicio);
        if (conta) q.ParamByName("C").SetInteger(*conta);
        else q.ParamByName("C").Clear();
        q.ExecSQL();
    }

    std::pair<DateTime, std::optional<int>> Janela(const std::string& numero, const std::string& serie) {
        SqlQuery q(conexao_, "SELECT DATAHORACONSULTA, CONTACONSULTA FROM COMPLNFCE WHERE NUMNFCE = :N AND SERIE = :S");
        q.ParamByName("N").SetString(numero);
        q.ParamByName("S").SetString(serie);
        q.Open();
        EXPECT_FALSE(q.Eof());
        std::optional<int> conta;
        if (!q.FieldByName("CONTACONSULTA").IsNull()) conta = q.FieldByName("CONTACONSULTA").AsInteger();
        return {q.FieldByName("DATAHORACONSULTA").AsDateTime(), conta};
    }

    testsupport::TestDatabase db_;
    SqlConnection conexao_;
    ScopedClock relogio_;
};

// ---- rejections ----

TEST_F(ConsumoIndevido, ExcessoRejeicoesContaCadaStatusDaNotaSeparadamente) {
    struct Caso {
        const char* nome;
        std::vector<std::pair<int, int>> daNota;  // cStat, times
        std::vector<std::pair<int, int>> deOutras;  // recorded for another note, series or company
        bool excesso;
    };
    const std::vector<Caso> casos = {
        {"sem rejeições", {}, {}, false},
        {"14 iguais e 3 de outro status", {{539, 14}, {225, 3}}, {}, false},
        {"15 iguais", {{539, 15}, {225, 3}}, {}, true},
        {"16 iguais", {{204, 16}}, {}, true},
        {"17 misturadas, nenhum status 15 vezes", {{539, 9}, {225, 8}}, {}, false},
        {"14 da nota e muitas de outras notas", {{539, 14}}, {{539, 20}}, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        conexao_.ExecuteDirect("DELETE FROM REJEICOESEMISSAO");
        for (auto [cStat, vezes] : caso.daNota) Rejeitar(cStat, vezes);
        for (auto [cStat, vezes] : caso.deOutras) {
            Rejeitar(cStat, vezes, "00000124", "10", "01");
            Rejeitar(cStat, vezes, "00000123", "11", "01");
            Rejeitar(cStat, vezes, "00000123", "10", "02");
        }
        EXPECT_EQ(bo().excessoRejeicoes(Nota("00000123", "10")), caso.excesso);
    }
}

TEST_F(ConsumoIndevido, RegistrarRejeicaoGravaUmaLinhaComIdDoGerador) {
    Rejeitar(539, 1);
    Rejeitar(225, 1);
    TRejeicoesEmissaoDao dao(conexao_);
    auto linhas = dao.buscar(FiltroDaNota("01", "00000123", "10"));
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_GT(linhas[0]->ID, 0);
    EXPECT_GT(linhas[1]->ID, linhas[0]->ID);
    EXPECT_EQ(linhas[0]->CODEMPRESA, "01");
    EXPECT_EQ(linhas[0]->STATUS, 539);
    EXPECT_EQ(linhas[0]->NUMERO_DFE, "00000123");
    EXPECT_EQ(linhas[0]->SERIE_DFE, "10");
    EXPECT_EQ(linhas[1]->STATUS, 225);
}

TEST_F(ConsumoIndevido, UltimaRejeicaoEhADeMaiorIdQualquerQueSejaAOrdemFisica) {
    EXPECT_EQ(bo().ultimaRejeicao(Nota("00000123", "10")), 0);
    // Inserted out of ID order: the row stored last is not the newest.
    for (auto [id, cStat] : std::vector<std::pair<int, int>>{{7, 225}, {3, 539}, {12, 204}, {5, 778}}) {
        conexao_.ExecuteDirect("INSERT INTO REJEICOESEMISSAO (ID, CODEMPRESA, STATUS, NUMERO_DFE, SERIE_DFE) VALUES (" +
                               std::to_string(id) + ", '01', " + std::to_string(cStat) + ", '00000123', '10')");
    }
    conexao_.ExecuteDirect(
        "INSERT INTO REJEICOESEMISSAO (ID, CODEMPRESA, STATUS, NUMERO_DFE, SERIE_DFE) VALUES (40, '01', 999, '00000999', '10')");
    EXPECT_EQ(bo().ultimaRejeicao(Nota("00000123", "10")), 204);
    Logar("02");
    EXPECT_EQ(bo().ultimaRejeicao(Nota("00000123", "10")), 0);
    Logar("01");
}

TEST_F(ConsumoIndevido, LimparRejeicoesApagaSoAsDaNota) {
    Rejeitar(539, 3);
    Rejeitar(539, 2, "00000124");
    Rejeitar(539, 2, "00000123", "10", "02");
    EXPECT_TRUE(bo().limparRejeicoes(Nota("00000123", "10")));
    EXPECT_EQ(bo().ultimaRejeicao(Nota("00000123", "10")), 0);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM REJEICOESEMISSAO"), 4);
}

TEST_F(ConsumoIndevido, ValoresComAspasSaoDadosNuncaSql) {
    const std::string numero = "1' OR '1'='1";
    const std::string serie = "1'\"";
    Rejeitar(539, 15);  // another note, which a pasted filter would also reach
    // Such a text names no note: it is refused before any statement sees it.
    EXPECT_THROW(Nota(numero, serie), foundation::Erro);
    EXPECT_THROW(Nota(numero, "10"), foundation::Erro);
    EXPECT_THROW(Nota("00000123", serie), foundation::Erro);
    // Below the service, the table's statements bind such a text as data: a
    // pasted filter would reach every row of series 10, and the quotes of
    // the written row would end its statement.
    TRejeicoesEmissaoDao dao(conexao_);
    const FiltroRejeicoes comAspas = FiltroDaNota("01", numero, "10");
    EXPECT_TRUE(dao.buscar(comAspas).empty());
    EXPECT_FALSE(dao.contarPorStatus(1, comAspas));
    EXPECT_TRUE(dao.excluir(comAspas));
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM REJEICOESEMISSAO"), 15);
    TRejeicoesEmissao linha;
    linha.CODEMPRESA = "01";
    linha.STATUS = 225;
    linha.NUMERO_DFE = numero;
    linha.SERIE_DFE = serie;
    ASSERT_TRUE(dao.inserir(linha));
    const auto lidas = dao.buscar(FiltroDaNota("01", numero, serie));
    ASSERT_EQ(lidas.size(), 1u);
    EXPECT_EQ(lidas[0]->NUMERO_DFE, numero);
    EXPECT_EQ(lidas[0]->SERIE_DFE, serie);
    EXPECT_TRUE(bo().excessoRejeicoes(Nota("00000123", "10")));
}

TEST_F(ConsumoIndevido, CadaChamadaUsaAConexaoDeQuemChama) {
    testsupport::TestDatabase outro("control", kTabelas);
    SqlConnection outra(Parametros(outro));
    auto daOutra = [&] { return TConsumoIndevidoBO::getInstancia(&outra); };
    // Calls alternate between the two connections: each row lands where its caller works.
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(daOutra()->registrarRejeicao(539, Nota("00000123", "10")));
        if (i < 2) {
            ASSERT_TRUE(bo().registrarRejeicao(778, Nota("00000123", "10")));
        }
    }
    EXPECT_TRUE(daOutra()->excessoRejeicoes(Nota("00000123", "10")));
    EXPECT_FALSE(bo().excessoRejeicoes(Nota("00000123", "10")));
    EXPECT_EQ(bo().ultimaRejeicao(Nota("00000123", "10")), 778);
    EXPECT_EQ(daOutra()->ultimaRejeicao(Nota("00000123", "10")), 539);
}

TEST(ConsumoIndevidoFalhas, MensagensDasFalhasDaTabela) {
    // A database without REJEICOESEMISSAO: every statement fails.
    testsupport::TestDatabase db("control_sem_rejeicoes",
                                 {"schema/100_filiais.sql", "schema/110_paranfce.sql", "test/450_control_erp.sql"});
    SqlConnection conexao(Parametros(db));
    conexao.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA) VALUES ('01')");
    foundation::TSessao::getInstancia().setFilialLogada("01", &conexao);
    auto bo = TConsumoIndevidoBO::getInstancia(&conexao);
    auto mensagem = [](auto&& chamada) -> std::string {
        try {
            chamada();
        } catch (const foundation::Erro& e) {
            return e.what();
        }
        return "(nenhuma falha)";
    };
    const std::string inserir = mensagem([&] { bo->registrarRejeicao(539, Nota("00000123", "10")); });
    const std::string excluir = mensagem([&] { bo->limparRejeicoes(Nota("00000123", "10")); });
    const std::string contar = mensagem([&] { bo->excessoRejeicoes(Nota("00000123", "10")); });
    EXPECT_EQ(inserir.rfind("Falha ao inserir dados na tabela \"REJEICOESEMISSAO\".\rMotivo: ", 0), 0u) << inserir;
    EXPECT_EQ(excluir.rfind("Falha ao excluir dados na tabela \"REJEICOESEMISSAO\".\rMotivo: ", 0), 0u) << excluir;
    EXPECT_NE(contar.find("REJEICOESEMISSAO"), std::string::npos) << contar;
    EXPECT_EQ(contar.find("Falha ao"), std::string::npos) << contar;
}

// ---- consultations ----

TEST_F(ConsumoIndevido, QuantidadeConsultasSoDentroDaJanelaDeUmaHora) {
    struct Caso {
        const char* nome;
        std::optional<int> inicioMinutosAtras;  // none: NULL
        std::optional<int> conta;
        int esperado;
    };
    const std::vector<Caso> casos = {
        {"janela aberta agora", 0, 2, 2},
        {"59 minutos atrás", 59, 5, 5},
        {"60 minutos atrás: janela terminou", 60, 5, 0},
        {"61 minutos atrás", 61, 9, 0},
        {"sem janela", std::nullopt, 3, 0},
        {"janela sem contagem", 10, std::nullopt, 0},
    };
    int n = 200;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::string numero = "00000" + std::to_string(++n);
        DateTime inicio = caso.inicioMinutosAtras ? kAgora.AddMinutes(-*caso.inicioMinutosAtras) : DateTime();
        Complemento(numero, "10", inicio, caso.conta);
        DateTime lido = DateTime::FromParts(2000, 1, 1);
        EXPECT_EQ(bo().quantidadeConsultas(Nota(numero, "10"), lido), caso.esperado);
        EXPECT_EQ(lido, inicio);
    }
    DateTime lido = kAgora;
    EXPECT_EQ(bo().quantidadeConsultas(Nota("00000999", "10"), lido), 0);
    EXPECT_TRUE(lido.IsNull());
}

TEST_F(ConsumoIndevido, RegistrarConsultaReiniciaAJanelaAoCompletarUmaHora) {
    struct Caso {
        const char* nome;
        std::optional<int> inicioMinutosAtras;
        std::optional<int> conta;
        bool reinicia;
        int contaDepois;
    };
    const std::vector<Caso> casos = {
        {"primeira consulta", std::nullopt, std::nullopt, true, 1},
        {"59 minutos depois do início", 59, 4, false, 5},
        {"exatamente 60 minutos", 60, 4, true, 1},
        {"mais de uma hora", 61, 9, true, 1},
        {"janela sem contagem", 1, std::nullopt, false, 1},
    };
    int n = 300;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::string numero = "00000" + std::to_string(++n);
        DateTime inicio = caso.inicioMinutosAtras ? kAgora.AddMinutes(-*caso.inicioMinutosAtras) : DateTime();
        Complemento(numero, "10", inicio, caso.conta);
        EXPECT_TRUE(bo().registrarConsulta(Nota(numero, "10")));
        auto [depois, conta] = Janela(numero, "10");
        EXPECT_EQ(depois, caso.reinicia ? kAgora : inicio);
        EXPECT_EQ(conta, caso.contaDepois);
    }
    EXPECT_FALSE(bo().registrarConsulta(Nota("00000999", "10")));
}

TEST_F(ConsumoIndevido, DesfazerConsultaDevolveAUltimaContada) {
    struct Caso {
        const char* nome;
        std::optional<int> conta;
        bool desfeita;
        bool janelaFica;
        std::optional<int> contaDepois;
    };
    const std::vector<Caso> casos = {
        {"tres consultas", 3, true, true, 2},
        {"a unica consulta: como antes de contada", 1, true, false, std::nullopt},
        {"nenhuma", 0, false, true, 0},
        {"sem contagem", std::nullopt, false, true, std::nullopt},
    };
    int n = 400;
    const DateTime inicio = kAgora.AddMinutes(-10);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::string numero = std::to_string(++n);  // stored without the zeros the note carries
        Complemento(numero, "10", inicio, caso.conta);
        EXPECT_EQ(bo().desfazerConsulta(Nota("00000" + numero, "10")), caso.desfeita);
        EXPECT_EQ(Janela(numero, "10"), std::make_pair(caso.janelaFica ? inicio : DateTime(), caso.contaDepois));
    }
    EXPECT_FALSE(bo().desfazerConsulta(Nota("00000999", "10")));
}

TEST_F(ConsumoIndevido, CincoConsultasEm59MinutosEUmaDepoisDaHora) {
    Complemento("00000123", "10", DateTime(), std::nullopt);
    DateTime inicio;
    for (int minuto : {0, 10, 30, 45, 59}) {
        relogio_.SetNow(kAgora.AddMinutes(minuto));
        ASSERT_TRUE(bo().registrarConsulta(Nota("00000123", "10")));
    }
    relogio_.SetNow(kAgora.AddMinutes(59).AddSeconds(59));
    EXPECT_EQ(bo().quantidadeConsultas(Nota("00000123", "10"), inicio), 5);
    EXPECT_EQ(inicio, kAgora);
    relogio_.SetNow(kAgora.AddMinutes(60));
    EXPECT_EQ(bo().quantidadeConsultas(Nota("00000123", "10"), inicio), 0);
    ASSERT_TRUE(bo().registrarConsulta(Nota("00000123", "10")));
    EXPECT_EQ(bo().quantidadeConsultas(Nota("00000123", "10"), inicio), 1);
    EXPECT_EQ(inicio, kAgora.AddMinutes(60));
}

TEST_F(ConsumoIndevido, SerieDaNotaNaFormaGuardadaNoComplemento) {
    // The consultation passes the series as the access key carries it.
    struct Caso {
        const char* passada;
        const char* guardada;
    };
    int n = 400;
    const std::vector<Caso> casos = {{"1", "01"}, {"01", "01"}, {"10", "10"}, {"010", "10"}, {"920", "B0"}, {"85", "85"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.passada);
        const std::string numero = "00000" + std::to_string(++n);
        Complemento(numero, caso.guardada, kAgora.AddMinutes(-5), 3);
        DateTime inicio;
        EXPECT_EQ(bo().quantidadeConsultas(Nota(numero, caso.passada), inicio), 3);
        EXPECT_TRUE(bo().registrarConsulta(Nota(numero, caso.passada)));
        EXPECT_EQ(Janela(numero, caso.guardada).second, 4);
    }
}

// The ERP stores the number in several forms; the consultation count finds
// the row from any form, in particular the 8 digits taken from the key.
TEST_F(ConsumoIndevido, NumeroDaNotaEmQualquerFormaGuardada) {
    int serie = 20;
    for (const std::string guardado : {"123", "000123", "00000123"}) {
        for (const std::string passado : {"00000123", "123", "000123"}) {
            SCOPED_TRACE(guardado + " guardado, " + passado + " passado");
            const std::string s = std::to_string(serie++);
            Complemento(guardado, s, kAgora.AddMinutes(-10), 3);
            DateTime inicio;
            EXPECT_EQ(bo().quantidadeConsultas(Nota(passado, s), inicio), 3);
            EXPECT_TRUE(bo().registrarConsulta(Nota(passado, s)));
            EXPECT_EQ(Janela(guardado, s).second, 4);
        }
    }
    // Another number is not taken for this one.
    DateTime inicio;
    EXPECT_EQ(bo().quantidadeConsultas(Nota("00001230", "20"), inicio), 0);
    EXPECT_FALSE(bo().registrarConsulta(Nota("1123", "20")));
}

TEST_F(ConsumoIndevido, RegistrarConsultaNaoDesfazOQueOutraConexaoGravouNaLinha) {
    Complemento("00000123", "10", kAgora.AddMinutes(-10), 2);
    DateTime inicio;
    ASSERT_EQ(bo().quantidadeConsultas(Nota("00000123", "10"), inicio), 2);

    // Meanwhile another connection records an authorisation in the same row.
    SqlConnection outra(Parametros(db_));
    outra.ExecuteDirect(
        "UPDATE COMPLNFCE SET STATUS = 'A', ULTIMORETORNOSEFAZ = 'Autorizado o uso da NF-e', CONTACONSULTA = 3 "
        "WHERE NUMNFCE = '00000123'");
    outra.Close();

    ASSERT_TRUE(bo().registrarConsulta(Nota("00000123", "10")));
    SqlQuery q(conexao_, "SELECT STATUS, ULTIMORETORNOSEFAZ, CONTACONSULTA FROM COMPLNFCE WHERE NUMNFCE = '00000123'");
    q.Open();
    EXPECT_EQ(q.FieldByName("STATUS").AsString(), "A");
    EXPECT_EQ(q.FieldByName("ULTIMORETORNOSEFAZ").AsString(), "Autorizado o uso da NF-e");
    EXPECT_EQ(q.FieldByName("CONTACONSULTA").AsInteger(), 4);  // counted from the row as it stood
}

// ---- SEFAZ's block ----

TEST_F(ConsumoIndevido, BloqueioDaSefazAteOFimGravado) {
    struct Caso {
        const char* nome;
        bool temLinha;
        std::optional<int> fimMinutos;  // relative to now; none: NULL
        bool bloqueada;
    };
    const std::vector<Caso> casos = {
        {"fim um minuto adiante", true, 1, true},
        {"fim um minuto atrás", true, -1, false},
        {"fim agora", true, 0, false},
        {"sem fim gravado", true, std::nullopt, false},
        {"sem linha da empresa", false, std::nullopt, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        conexao_.ExecuteDirect("DELETE FROM PARANFCE");
        DateTime fim = caso.fimMinutos ? kAgora.AddMinutes(*caso.fimMinutos) : DateTime();
        conexao_.ExecuteDirect("INSERT INTO PARANFCE (CODEMPRESA) VALUES ('02')");
        if (caso.temLinha) {
            SqlQuery q(conexao_, "INSERT INTO PARANFCE (CODEMPRESA, CONSUMO_INDEVIDO) VALUES ('01', :F)");
            q.ParamByName("F").SetDateTime(fim);
            q.ExecSQL();
        }
        DateTime lido = kAgora;
        EXPECT_EQ(bo().emissaoBloqueadaSefaz(&lido), caso.bloqueada);
        EXPECT_EQ(lido, fim);
        EXPECT_EQ(bo().emissaoBloqueadaSefaz(), caso.bloqueada);
    }
}

}  // namespace
