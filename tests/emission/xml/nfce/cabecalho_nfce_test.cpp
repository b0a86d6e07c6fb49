// ctest-label: generation
// ctest-needs: firebird
#include "emission/xml/nfce/cabecalho_nfce.h"

#include <gtest/gtest.h>

#include <vector>

#include "emission/xml/nfce/nota_minima.h"
#include "emission/xml/nfce/vendas_amostra.h"
#include "foundation/util/date_time.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes.h"

using emission::ContextoGeracao;
using emission::GrupoCabecalhoNFCe;
using foundation::DateTime;
using foundation::SqlQuery;

namespace {

// A draw that gives the listed numbers in turn and counts the draws.
struct SorteioFixo {
    // Must list at least as many numbers as the code will draw; at() throws on one draw too many,
    // which fails the test instead of repeating a number.
    std::vector<int64_t> valores;
    size_t vezes = 0;
    GrupoCabecalhoNFCe::Sorteio Funcao() {
        // The function refers back to this object, which must therefore outlive it; that is also
        // why vezes can be read after the key is built.
        return [this] { return valores.at(vezes++); };
    }
};

// The context of company 01 in layout 4.00. Ambiente "2" is homologation and "1" production, which
// matters for the consumer's name.
ContextoGeracao Contexto(const std::string& ambiente = "2") {
    ContextoGeracao c;
    c.versaoLayout = "4.00";
    c.versaoApl = "1.0";
    c.tipoAmbiente = ambiente;
    c.codEmpresa = "01";
    return c;
}

// A path that doesn't exist gives "", the same as an empty element. Tests that care about the
// difference ask child() for the element itself.
std::string Texto(pugi::xml_node no, const char* caminho) {
    return no.first_element_by_path(caminho).text().as_string();
}

// State 35, 2405, CNPJ 11222333000181, model 65, series 001, number 000000310, emission type 9,
// code 00004242. The weighted sum is 399, which leaves 3 by 11, so the check digit is 8.
const char* const kChave = "35240511222333000181650010000003109000042428";

}  // namespace

// --- access key ---------------------------------------------------------------

TEST(ChaveAcesso, FieldsInTheirPlacesAndTheCheckDigitOfTheRest) {
    struct Caso {
        const char* serie;
        const char* numero;
        const char* tpEmis;
        // Numbers offered in turn. A refused one makes the generator draw again, so the last
        // number listed is the one that ends up in the key.
        std::vector<int64_t> sorteios;
        size_t sorteiosUsados;
        const char* cnf;
    };
    const std::vector<Caso> casos = {
        {"1", "123", "9", {4242}, 1, "00004242"},
        {"001", "123", "9", {12345678, 4242}, 2, "00004242"},    // a run of ascending digits is drawn again
        {"1", "000123", "1", {123, 99999998}, 2, "99999998"},   // so is the note number
        {"7", "987654321", "9", {0, 11111111, 7}, 3, "00000007"},
    };
    for (const Caso& c : casos) {
        // In the last case 0 and 11111111 are both refused and 7 is taken, padded to 00000007.
        // That makes three draws, which the count at the end of the loop confirms.
        SorteioFixo sorteio{c.sorteios};
        // The CNPJ is passed with punctuation, and the key must hold its 14 digits alone.
        const std::string chave = GrupoCabecalhoNFCe::GerarChaveAcesso(
            35, "11.222.333/0001-81", DateTime::FromParts(2024, 5, 10), c.serie, c.numero, c.tpEmis,
            sorteio.Funcao());
        SCOPED_TRACE(chave);
        ASSERT_EQ(chave.size(), 44u);
        EXPECT_EQ(chave.substr(0, 2), "35");
        EXPECT_EQ(chave.substr(2, 4), "2405");
        EXPECT_EQ(chave.substr(6, 14), "11222333000181");
        EXPECT_EQ(chave.substr(20, 2), "65");
        // Series "1" and "001" must give the same three digits, and likewise "123" and "000123"
        // the same nine for the number.
        EXPECT_EQ(chave.substr(22, 3), foundation::ZerosEsquerda(c.serie, 3));
        EXPECT_EQ(chave.substr(25, 9), foundation::ZerosEsquerda(c.numero, 9));
        EXPECT_EQ(chave.substr(34, 1), c.tpEmis);
        EXPECT_EQ(chave.substr(35, 8), c.cnf);
        EXPECT_EQ(chave.substr(43), GrupoCabecalhoNFCe::DigitoVerificadorChave(chave.substr(0, 43)));
        EXPECT_EQ(sorteio.vezes, c.sorteiosUsados);
    }
}

TEST(ChaveAcesso, SeriesOneNumber123AndContingencyType) {
    // One number is enough because 55501234 is accepted at once; a second draw would throw.
    SorteioFixo sorteio{{55501234}};
    const std::string chave = GrupoCabecalhoNFCe::GerarChaveAcesso(
        35, "11222333000181", DateTime::FromParts(2024, 12, 31), "1", "123", "9", sorteio.Funcao());
    EXPECT_EQ(chave.substr(22, 3), "001");
    EXPECT_EQ(chave.substr(25, 9), "000000123");
    EXPECT_EQ(chave.substr(34, 1), "9");
    EXPECT_EQ(chave.substr(2, 4), "2412");
}

TEST(ChaveAcesso, RandomCodeIsAcceptedAndKeysDiffer) {
    const DateTime dia = DateTime::FromParts(2024, 5, 10);
    // Without a draw function the method uses its own random numbers. Both calls get the same
    // data, so any difference between the keys comes from the drawn code and the check digit that
    // depends on it.
    const std::string a = GrupoCabecalhoNFCe::GerarChaveAcesso(35, "11222333000181", dia, "1", "123", "9");
    const std::string b = GrupoCabecalhoNFCe::GerarChaveAcesso(35, "11222333000181", dia, "1", "123", "9");
    for (const std::string& chave : {a, b}) {
        ASSERT_EQ(chave.size(), 44u);
        EXPECT_EQ(chave.find_first_not_of("0123456789"), std::string::npos);
        // The drawn code must pass the same rule that refuses runs and the note number, here 123,
        // over 8 digits.
        EXPECT_TRUE(foundation::TFuncoes::ValidarCodigoNumerico(std::stoll(chave.substr(35, 8)), 123, 8));
        EXPECT_EQ(chave.substr(43), GrupoCabecalhoNFCe::DigitoVerificadorChave(chave.substr(0, 43)));
    }
    EXPECT_NE(a.substr(35, 8), b.substr(35, 8));
}

// Kept, rebuilt after a 704 and repaired keys, as the assembly uses them.
TEST(ChaveAcesso, KeptRebuiltWithContingencyAndRepaired) {
    SorteioFixo sorteio{{4242}};
    const DateTime dia = DateTime::FromParts(2024, 5, 10);
    const std::string nova =
        GrupoCabecalhoNFCe::GerarChaveAcesso(35, "11222333000181", dia, "1", "310", "1", sorteio.Funcao());
    // kept: agrees with month and CNPJ, so it comes back byte for byte
    EXPECT_EQ(GrupoCabecalhoNFCe::CorrigirChaveAcesso(nova, "11222333000181", dia), nova);
    // 704: contingency type and a new check digit, the rest untouched
    const std::string refeita = GrupoCabecalhoNFCe::RecalcularChave(nova, "9");
    // The result is exactly kChave. With type 1 the weighted sum is 383, remainder 9 and digit 2;
    // type 9 adds 8 times weight 2, and 399 gives digit 8.
    EXPECT_EQ(refeita.substr(0, 34), nova.substr(0, 34));
    EXPECT_EQ(refeita.substr(34, 1), "9");
    EXPECT_EQ(refeita.substr(35, 8), nova.substr(35, 8));
    EXPECT_EQ(refeita.substr(43), GrupoCabecalhoNFCe::DigitoVerificadorChave(refeita.substr(0, 43)));
    // another month: repaired to the emission's
    const std::string junho =
        GrupoCabecalhoNFCe::CorrigirChaveAcesso(refeita, "11222333000181", DateTime::FromParts(2024, 6, 1));
    // The last month digit goes from 5 to 6 at weight 7, so the sum is 406, the remainder 10 and
    // the new check digit 1.
    EXPECT_EQ(junho.substr(2, 4), "2406");
    EXPECT_EQ(junho.substr(43), GrupoCabecalhoNFCe::DigitoVerificadorChave(junho.substr(0, 43)));
}

TEST(ChaveAcesso, StateOutsideTheIbgeTableOrShortCnpjIsAClearError) {
    const DateTime dia = DateTime::FromParts(2024, 5, 10);
    // The code of an unknown state goes straight into the generator, as a caller would do, and
    // must be refused there rather than become the first two digits of a key.
    const int desconhecido = GrupoCabecalhoNFCe::CodigoIBGEUF("XX");
    try {
        GrupoCabecalhoNFCe::GerarChaveAcesso(desconhecido, "11222333000181", dia, "1", "1", "9");
        FAIL() << "no error";
    } catch (const foundation::Erro& e) {
        EXPECT_STREQ(e.what(), "Estado do emitente sem código do IBGE; a chave de acesso não pode ser gerada.");
    }
    try {
        // Eleven digits, the length of a CPF, where the key has room for a CNPJ of 14. The message
        // repeats the value so that the user can find it.
        GrupoCabecalhoNFCe::GerarChaveAcesso(35, "39053344705", dia, "1", "1", "9");
        FAIL() << "no error";
    } catch (const foundation::Erro& e) {
        EXPECT_STREQ(e.what(), "CNPJ do emitente inválido para a chave de acesso: 39053344705");
    }
}

// --- groups on the sample sales ---------------------------------------------------

namespace {

// Fixture for the head groups of a note. Ide and Dest each start a new minimal note in the
// caller's document, run one generator on the sample rows and return the group written. The
// returned node is a handle into that document, so the document must stay alive while the node is
// used. If the generator writes no group, the node is empty and tests false.
class Cabecalho : public testgeracao::VendasAmostra {
protected:
    // The branch row as the assembly reads it.
    std::unique_ptr<SqlQuery> Filial() {
        // The Left Join keeps the branch row even when its city isn't in Cidades, and Coalesce
        // turns a missing tax regime into "". The query is returned open on its row, ready for the
        // generators, and has to be fetched again after any change to FILIAIS.
        auto q = std::make_unique<SqlQuery>(
            conexao_,
            "Select NomeEmpresa, CGC, InscEst, Bairro, Cidade, Filiais.Estado, Cep, RazaoSocial, "
            "Filiais.CodCidade, Telefone, InscMunicipal, Endereco, Numero, Complemento, CodCNAE, SerieSintegra, "
            "CodEmpresa, Cidades.CodMunicipio, Coalesce(RegimeTributario, \"\") as RegimeTributario "
            "From Filiais Left Join Cidades On Cidades.CodCidade = Filiais.CodCidade Where CodEmpresa = :E");
        q->ParamByName("E").SetString("01");
        q->Open();
        return q;
    }

    pugi::xml_node Ide(pugi::xml_document& doc, const std::string& numero, const std::string& tpEmis,
                       const ContextoGeracao& contexto) {
        pugi::xml_node inf = testgeracao::NovaNota(doc);
        auto cabecalho = CabecalhoVenda(numero);
        // A made-up payment row: 10.0 in cash and zero in the other four columns. It lets the
        // layout 3.10 test reach a payment indicator without touching the sales data.
        SqlQuery pagamento(conexao_, "Select 10.0 As VLRDINHEIRO, 0.0 As VLRCHEQUE, 0.0 As VLRCHPREDATADO, "
                                     "0.0 As VLRCONVENIO, 0.0 As VLRCARTAO From RDB$DATABASE");
        pagamento.Open();
        // Every sale gets the same kChave, whatever its own number and emission type. That shows
        // which fields are taken from the key and which from the sale row.
        GrupoCabecalhoNFCe::GerarGrupoIde(conexao_, doc, inf, *cabecalho, pagamento, numero, "1", "3550308", tpEmis,
                                          "1", kChave, "SP", contexto);
        return inf.child("ide");
    }

    pugi::xml_node Dest(pugi::xml_document& doc, const std::string& numero, const std::string& cliente,
                        ContextoGeracao& contexto, std::string& erro) {
        pugi::xml_node inf = testgeracao::NovaNota(doc);
        // contexto and erro are filled by the call: the consumer's state and document go into the
        // context, and a refused document is reported through erro rather than by an exception.
        GrupoCabecalhoNFCe::GerarGrupoDest(numero, "1", conexao_, doc, inf, cliente, "01", erro, contexto);
        return inf.child("dest");
    }
};

}  // namespace

TEST_F(Cabecalho, InfNFeCarriesKeyAndLayoutVersion) {
    pugi::xml_document doc;
    pugi::xml_node raiz = doc.append_child("NFe");
    // The Id attribute is "NFe" followed by the 44 digits. The note has no other group at this
    // point and the check still returns "", which stands for no schema error.
    pugi::xml_node inf = GrupoCabecalhoNFCe::GerarInfNFe(doc, raiz, kChave, Contexto());
    EXPECT_EQ(inf.parent(), raiz);
    EXPECT_EQ(std::string(inf.attribute("Id").value()), std::string("NFe") + kChave);
    EXPECT_STREQ(inf.attribute("versao").value(), "4.00");
    EXPECT_EQ(testgeracao::ValidarNota(doc), "");
}

TEST_F(Cabecalho, IdeOfTheSampleSales) {
    struct Caso {
        const char* numero;
        const char* tpEmis;
        const char* natOp;
        const char* dhEmi;
        const char* indPres;
        // Whether the group is expected to hold indIntermed. Of these three sales that is 000313,
        // the one with indPres 4.
        bool indIntermed;
        // Set for emission type 9, when the contingency time and reason must be present; with type
        // 1 dhCont must be absent.
        bool contingencia;
    };
    const Caso casos[] = {
        {"000310", "9", "5102/ VENDA CONSUMIDOR", "2024-05-10T09:00:00-03:00", "1", false, true},
        {"000311", "1", "VENDA/ VENDA CONSUMIDOR", "2024-05-10T09:05:00-03:00", "1", false, false},
        {"000313", "9", "5102/ VENDA CONSUMIDOR", "2024-05-11T18:45:00-03:00", "4", true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        pugi::xml_document doc;
        pugi::xml_node ide = Ide(doc, c.numero, c.tpEmis, Contexto());
        EXPECT_EQ(Texto(ide, "cUF"), "35");
        EXPECT_EQ(Texto(ide, "cNF"), "00004242");
        EXPECT_EQ(Texto(ide, "natOp"), c.natOp);
        // Layout 4.00 has no payment indicator in this group; PaymentIndicatorOnlyInLayout310
        // covers the older layout.
        EXPECT_FALSE(ide.child("indPag"));
        EXPECT_EQ(Texto(ide, "mod"), "65");
        EXPECT_EQ(Texto(ide, "serie"), "1");
        // The note number loses its leading zeros: "000310" is written as 310.
        EXPECT_EQ(Texto(ide, "nNF"), std::string(c.numero).substr(3));
        EXPECT_EQ(Texto(ide, "dhEmi"), c.dhEmi);
        EXPECT_EQ(Texto(ide, "cMunFG"), "3550308");
        EXPECT_EQ(Texto(ide, "tpEmis"), c.tpEmis);
        // The digit is the last one of the key passed in, not a new calculation: it is 8 for sale
        // 000311 too, although kChave was made for number 310 and type 9. The same goes for cNF.
        EXPECT_EQ(Texto(ide, "cDV"), "8");
        EXPECT_EQ(Texto(ide, "tpAmb"), "2");
        EXPECT_EQ(Texto(ide, "indPres"), c.indPres);
        EXPECT_EQ(bool(ide.child("indIntermed")), c.indIntermed);
        EXPECT_EQ(Texto(ide, "verProc"), "1.0");
        EXPECT_EQ(bool(ide.child("dhCont")), c.contingencia);
        if (c.contingencia) {
            // The contingency start is the emission time of the sale itself, not the moment of
            // generation.
            EXPECT_EQ(Texto(ide, "dhCont"), c.dhEmi);
            EXPECT_EQ(Texto(ide, "xJust"), "Sem comunicacao com a Sefaz");
        }
        EXPECT_EQ(testgeracao::ValidarNota(doc), "");
    }
}

TEST_F(Cabecalho, IntermediaryIndicatorWaitsForItsDate) {
    Executar("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPODATE) "
             "VALUES ('01', 'DATA_NT_2020.006_1.0_NFCE', 'D', '2024-06-01')");
    {
        // One second before the configured day the indicator is still left out, and at midnight of
        // 2024-06-01 it appears. Sale 000313 dates from 11 May in both blocks, so the clock
        // decides and not the date of the note.
        foundation::ScopedClock relogio(DateTime::FromParts(2024, 5, 31, 23, 59, 59));
        pugi::xml_document doc;
        EXPECT_FALSE(Ide(doc, "000313", "9", Contexto()).child("indIntermed"));
        EXPECT_EQ(testgeracao::ValidarNota(doc), "");
    }
    {
        foundation::ScopedClock relogio(DateTime::FromParts(2024, 6, 1));
        pugi::xml_document doc;
        EXPECT_EQ(Texto(Ide(doc, "000313", "9", Contexto()), "indIntermed"), "0");
    }
}

TEST_F(Cabecalho, NatureOfOperationKeepsALeadingSlashAndFitsTheSchema) {
    // With both texts of the sale empty, the slash and the operation's description still follow,
    // so the result begins with "/".
    Executar("UPDATE NFSAIDC SET NOP = '', NOP2 = '' WHERE NUMNF = '000310'");
    pugi::xml_document doc;
    EXPECT_EQ(Texto(Ide(doc, "000310", "9", Contexto()), "natOp"), "/ VENDA CONSUMIDOR");

    Executar("UPDATE NFSAIDC SET NOP = '5102 VENDA A CONSUMIDOR' WHERE NUMNF = '000310'");
    Executar("UPDATE CDOPERC SET DESCRICAO = 'VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS' "
             "WHERE CODOPER = '001'");
    pugi::xml_document longo;
    const std::string natOp = Texto(Ide(longo, "000310", "9", Contexto()), "natOp");
    // The sale's text has 23 characters and the separator 2, which leaves 35 for the description;
    // the cut falls inside RECEBIDA. A longer text would break the schema's limit for this
    // element.
    EXPECT_EQ(natOp.size(), 60u);
    EXPECT_EQ(natOp, "5102 VENDA A CONSUMIDOR/ VENDA DE MERCADORIA ADQUIRIDA OU RE");
    EXPECT_EQ(testgeracao::ValidarNota(longo), "");
}

TEST_F(Cabecalho, PaymentIndicatorOnlyInLayout310) {
    // The context passed below still says 4.00. The indicator appears all the same, so this choice
    // follows the PARANFCE row and not contexto.versaoLayout.
    Executar("UPDATE PARANFCE SET VERSAOLAYOUT = '3.10' WHERE CODEMPRESA = '01'");
    pugi::xml_document doc;
    pugi::xml_node ide = Ide(doc, "000310", "9", Contexto());
    // A sale paid wholly in cash gives 0.
    EXPECT_EQ(Texto(ide, "indPag"), "0");
    // The position matters as much as the value, since the schema reads these elements as a fixed
    // sequence.
    EXPECT_EQ(std::string(ide.child("indPag").previous_sibling().name()), "natOp");
}

TEST_F(Cabecalho, IdeRefusesAKeyOfTheWrongSize) {
    pugi::xml_document doc;
    pugi::xml_node inf = testgeracao::NovaNota(doc);
    auto cabecalho = CabecalhoVenda("000310");
    SqlQuery pagamento(conexao_, "Select 1 As X From RDB$DATABASE");
    try {
        // The key "3524" is too short to supply the code and check digit that this group takes
        // from it, so the call must stop with the key in its message.
        GrupoCabecalhoNFCe::GerarGrupoIde(conexao_, doc, inf, *cabecalho, pagamento, "000310", "1", "3550308", "9",
                                          "1", "3524", "SP", Contexto());
        FAIL() << "no error";
    } catch (const foundation::Erro& e) {
        EXPECT_STREQ(e.what(), "Chave de acesso inválida: 3524");
    }
}

TEST_F(Cabecalho, DepartureWithoutDateIsAConversionError) {
    // The departure date is converted while the group is built, so a sale without one fails as a
    // whole. The check below looks at the start of the message alone, because the date part has no
    // value to show.
    Executar("UPDATE NFSAIDC SET DATASAIDA = NULL WHERE NUMNF = '000310'");
    pugi::xml_document doc;
    try {
        Ide(doc, "000310", "9", Contexto());
        FAIL() << "no error";
    } catch (const foundation::Erro& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao converter data :", 0), 0u) << e.what();
    }
}

TEST_F(Cabecalho, EmitOfTheBranch) {
    struct Caso {
        const char* nome;
        const char* ajuste;  // SQL run first, or ""
        // Stands for a sale with service items and is passed straight to the generator.
        bool iss;
        const char* codCidade;
        // nullptr here and in cnae means that the element must be absent, not empty.
        const char* im;
        const char* cnae;
    };
    // IM is written when there are service items or the branch is in Manaus, and the branch has a
    // registration. CNAE needs service items in both cities: Manaus with goods alone gets IM
    // without CNAE. With service items but no registration both stay out.
    const Caso casos[] = {
        {"goods only", "", false, "3550308", nullptr, nullptr},
        {"registration without service items", "UPDATE FILIAIS SET INSCMUNICIPAL = '123456', CODCNAE = '4711302'",
         false, "3550308", nullptr, nullptr},
        {"service items", "UPDATE FILIAIS SET INSCMUNICIPAL = '123456', CODCNAE = '4711302'", true, "3550308",
         "123456", "4711302"},
        {"service items without registration", "", true, "3550308", nullptr, nullptr},
        {"Manaus", "UPDATE FILIAIS SET ESTADO = 'AM', INSCMUNICIPAL = '654321', CODCNAE = '4711302'", false,
         "1302603", "654321", nullptr},
        {"Manaus with service items", "UPDATE FILIAIS SET ESTADO = 'AM', INSCMUNICIPAL = '654321', CODCNAE = '4711302'",
         true, "1302603", "654321", "4711302"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one database, so the row is put back to a plain SP branch before each
        // adjustment.
        Executar("UPDATE FILIAIS SET ESTADO = 'SP', INSCMUNICIPAL = NULL, CODCNAE = NULL");
        if (*c.ajuste) Executar(c.ajuste);
        pugi::xml_document doc;
        pugi::xml_node inf = testgeracao::NovaNota(doc);
        // Read after the updates, so the generator sees the adjusted branch.
        auto filial = Filial();
        GrupoCabecalhoNFCe::GerarGrupoEmit(conexao_, doc, inf, *filial, c.iss, c.codCidade, "1");
        pugi::xml_node emit = inf.child("emit");
        EXPECT_EQ(Texto(emit, "CNPJ"), "11222333000181");
        EXPECT_EQ(Texto(emit, "xNome"), "LOJA MODELO COMERCIO LTDA");
        EXPECT_EQ(Texto(emit, "enderEmit/xLgr"), "RUA DAS FLORES");
        // Stays 3550308 in the Manaus cases as well: the address comes from the branch row, and
        // the city code argument serves the decision about IM.
        EXPECT_EQ(Texto(emit, "enderEmit/cMun"), "3550308");
        EXPECT_EQ(Texto(emit, "enderEmit/xMun"), "SAO PAULO");
        EXPECT_EQ(Texto(emit, "enderEmit/CEP"), "01001000");
        EXPECT_EQ(Texto(emit, "enderEmit/xPais"), "BRASIL");
        EXPECT_EQ(Texto(emit, "enderEmit/fone"), "1133334444");
        EXPECT_EQ(Texto(emit, "IE"), "111222333444");
        EXPECT_EQ(Texto(emit, "CRT"), "1");
        EXPECT_EQ(bool(emit.child("IM")), c.im != nullptr);
        if (c.im) { EXPECT_EQ(Texto(emit, "IM"), c.im); }
        EXPECT_EQ(bool(emit.child("CNAE")), c.cnae != nullptr);
        if (c.cnae) { EXPECT_EQ(Texto(emit, "CNAE"), c.cnae); }
        EXPECT_EQ(testgeracao::ValidarNota(doc), "");
    }
}

TEST_F(Cabecalho, DestOfTheSampleSales) {
    struct Caso {
        const char* nome;
        const char* numero;
        const char* cliente;
        const char* ajuste;
        const char* ambiente;
        // The text expected in erro, or "" when the document is accepted or not needed.
        const char* erro;
        const char* documento;  // "CPF:...", "CNPJ:...", "idEstrangeiro:..." or "" for no group
        const char* xNome;
        // The state left in the context. The cash sales here give SP even when the document is
        // refused, while an identified customer with a refused document leaves it empty.
        const char* ufConsumidor;
        // The bare document number left in the context, whichever of the three kinds it is; empty
        // when no group is written.
        const char* autXML;
    };
    const char* const homologacao = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
    // Customer 000001 is the cash sale: its document comes from COMPLNFCE and may be missing,
    // which gives neither group nor error. Other customers must have a valid one, and a COMPLNFCE
    // row for the sale goes before the customer's own record. A CPF stored with punctuation is
    // refused, not cleaned. A foreign document of 5 characters is refused and one of 20 accepted.
    // In homologation the fixed text replaces the name.
    const Caso casos[] = {
        {"cash sale without document", "000310", "000001", "", "2", "", "", "", "SP", ""},
        {"cash sale with CPF, homologation", "000311", "000001", "", "2", "", "CPF:52998224725", homologacao, "SP",
         "52998224725"},
        {"cash sale with CPF, production", "000311", "000001", "", "1", "", "CPF:52998224725", "JOSE DA SILVA", "SP",
         "52998224725"},
        {"cash sale with CNPJ", "000311", "000001", "UPDATE COMPLNFCE SET CPFCNPJ = '22333444000181'", "1", "",
         "CNPJ:22333444000181", "JOSE DA SILVA", "SP", "22333444000181"},
        {"cash sale with a foreign document", "000311", "000001",
         "UPDATE COMPLNFCE SET CPFCNPJ = '', IDESTRANGEIRO = 'P1234567890123456789'", "1", "",
         "idEstrangeiro:P1234567890123456789", "JOSE DA SILVA", "SP", "P1234567890123456789"},
        {"cash sale with a short foreign document", "000311", "000001",
         "UPDATE COMPLNFCE SET CPFCNPJ = '', IDESTRANGEIRO = 'P1234'", "1",
         "CPF/CNPJ/Documento estrangeiro do consumidor inválido.", "", "", "SP", ""},
        {"cash sale with an invalid CPF", "000311", "000001", "UPDATE COMPLNFCE SET CPFCNPJ = '11111111111'", "1",
         "CPF/CNPJ/Documento estrangeiro do consumidor inválido.", "", "", "SP", ""},
        {"identified customer with delivery address", "000312", "000311", "", "1", "", "CPF:39053344705",
         "ANA LÚCIA CONCEIÇÃO", "MG", "39053344705"},
        {"identified customer, document on the complement", "000312", "000311",
         "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CPFCNPJ, NOME) VALUES ('01', '000312', '01', "
         "'52998224725', 'JOSE DA SILVA')",
         "2", "", "CPF:52998224725", homologacao, "MG", "52998224725"},
        {"identified customer with an invalid CPF", "000314", "000310", "", "1",
         "CPF/CNPJ do consumidor não informado ou inválido.", "", "", "", ""},
        {"identified customer with a formatted CPF", "000123", "000002", "", "1",
         "CPF/CNPJ do consumidor não informado ou inválido.", "", "", "", ""},
        {"unknown customer", "000314", "999999", "", "1", "CPF/CNPJ do consumidor não informado ou inválido.", "",
         "", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // each case on the sample rows as they came
        Executar("UPDATE COMPLNFCE SET CPFCNPJ = '52998224725', IDESTRANGEIRO = NULL WHERE NUMNFCE = '000311'");
        // One case inserts a row for sale 000312; left in place it would override the customer's
        // own document in the cases after it.
        Executar("DELETE FROM COMPLNFCE WHERE NUMNFCE = '000312'");
        if (*c.ajuste) Executar(c.ajuste);
        // Context and error text are new for each case, so nothing set by an earlier customer can
        // make a later one pass.
        ContextoGeracao contexto = Contexto(c.ambiente);
        std::string erro;
        pugi::xml_document doc;
        pugi::xml_node dest = Dest(doc, c.numero, c.cliente, contexto, erro);
        EXPECT_EQ(erro, c.erro);
        EXPECT_EQ(contexto.ufConsumidor, c.ufConsumidor);
        EXPECT_EQ(contexto.documentoAutXML, c.autXML);
        const std::string documento = c.documento;
        // A refused document must leave no half-written group behind, so the group exists exactly
        // when a document is expected.
        EXPECT_EQ(bool(dest), !documento.empty());
        if (documento.empty()) continue;
        // Splits the expectation at the colon: "CPF:52998224725" means that the first child is CPF
        // with that text.
        const size_t dois = documento.find(':');
        const pugi::xml_node primeiro = dest.first_child();
        EXPECT_EQ(primeiro.name(), documento.substr(0, dois));
        EXPECT_EQ(std::string(primeiro.text().as_string()), documento.substr(dois + 1));
        EXPECT_EQ(Texto(dest, "xNome"), c.xNome);
        EXPECT_EQ(Texto(dest, "indIEDest"), "9");
        // With this and the first child checked, anything else in the group lies between the
        // document and indIEDest.
        EXPECT_EQ(std::string(dest.last_child().name()), "indIEDest");
        EXPECT_EQ(testgeracao::ValidarNota(doc), "");
    }
}

TEST_F(Cabecalho, DestAddressPrefersTheCompleteDeliveryAddress) {
    ContextoGeracao contexto = Contexto("1");
    std::string erro;
    pugi::xml_document doc;
    pugi::xml_node endereco = Dest(doc, "000312", "000311", contexto, erro).child("enderDest");
    // ASSERT, because the comparisons below say nothing useful without an address; the error text
    // is shown as the likely reason.
    ASSERT_TRUE(endereco) << erro;
    EXPECT_EQ(Texto(endereco, "xLgr"), "RUA DAS ACACIAS");
    EXPECT_EQ(Texto(endereco, "nro"), "45");
    EXPECT_EQ(Texto(endereco, "xCpl"), "CASA 2");
    EXPECT_EQ(Texto(endereco, "xBairro"), "JARDIM AMERICA");
    EXPECT_EQ(Texto(endereco, "cMun"), "3106200");
    EXPECT_EQ(Texto(endereco, "xMun"), "BELO HORIZONTE");
    EXPECT_EQ(Texto(endereco, "UF"), "MG");
    EXPECT_EQ(Texto(endereco, "CEP"), "30110000");
    EXPECT_EQ(Texto(endereco, "cPais"), "1058");
    EXPECT_EQ(Texto(endereco, "fone"), "11988887777");

    // without the delivery CEP the main address is written
    Executar("UPDATE COMPCLIE SET CEPNFE = ' ' WHERE CODCLIENTE = '000311'");
    // A new context, so that ufConsumidor below can come only from this call. It follows the
    // address chosen: MG for the delivery address, SP for the main one.
    ContextoGeracao outro = Contexto("1");
    pugi::xml_document principal;
    endereco = Dest(principal, "000312", "000311", outro, erro).child("enderDest");
    EXPECT_EQ(Texto(endereco, "cMun"), "3550308");
    EXPECT_EQ(Texto(endereco, "xMun"), "SAO PAULO");
    EXPECT_EQ(Texto(endereco, "UF"), "SP");
    EXPECT_EQ(Texto(endereco, "CEP"), "01435000");
    EXPECT_EQ(outro.ufConsumidor, "SP");
    EXPECT_EQ(testgeracao::ValidarNota(principal), "");

    // an incomplete main address gives no enderDest
    Executar("UPDATE COMPCLIE SET NUMERONFE = '' WHERE CODCLIENTE = '000311'");
    pugi::xml_document sem;
    pugi::xml_node dest = Dest(sem, "000312", "000311", outro, erro);
    EXPECT_TRUE(dest);
    EXPECT_FALSE(dest.child("enderDest"));
    EXPECT_EQ(testgeracao::ValidarNota(sem), "");
}

TEST_F(Cabecalho, EachDocumentStartsFromAFreshContext) {
    std::string erro;
    ContextoGeracao primeiro = Contexto("1");
    pugi::xml_document a;
    Dest(a, "000312", "000311", primeiro, erro);
    EXPECT_EQ(primeiro.ufConsumidor, "MG");
    // The first sale left MG and a document in its own context. The second is a cash sale without
    // document and must show SP and "", which would fail if these values were kept anywhere but in
    // the context.
    ContextoGeracao segundo = Contexto("1");
    pugi::xml_document b;
    Dest(b, "000310", "000001", segundo, erro);
    EXPECT_EQ(segundo.ufConsumidor, "SP");
    EXPECT_EQ(segundo.documentoAutXML, "");
}

TEST_F(Cabecalho, TaxRegimeCode) {
    struct Caso {
        const char* regimeFilial;
        const char* paranfce;  // PARANFCE.REGIMETRIBUTARIO; nullptr: NULL; "-": no row
        const char* crt;
    };
    // Regime S takes the PARANFCE value and falls back to 1 when it is null or the row is missing;
    // blanks around the S don't matter. P gives 3 even though PARANFCE says 1. The empty regime
    // and X take the PARANFCE value, and the fallback is 3 for the null, the missing row and the 0
    // tried here.
    const Caso casos[] = {
        {"S", nullptr, "1"}, {"S", "2", "2"}, {" S ", "4", "4"}, {"S", "-", "1"}, {"P", "1", "3"},
        {"R", nullptr, "3"}, {"", nullptr, "3"}, {"1", "0", "3"}, {"", "1", "1"}, {"X", "2", "2"},
        {"", "-", "3"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.regimeFilial) + " / " + (c.paranfce ? c.paranfce : "null"));
        Executar("DELETE FROM PARANFCE WHERE CODEMPRESA = 'ZZ'");
        Executar("UPDATE PARANFCE SET CODEMPRESA = '01' WHERE CODEMPRESA = 'ZZ'");
        // The row is hidden by moving it to company ZZ instead of deleting it, so its other
        // columns are still there when it comes back.
        if (c.paranfce && std::string(c.paranfce) == "-")
            Executar("UPDATE PARANFCE SET CODEMPRESA = 'ZZ' WHERE CODEMPRESA = '01'");
        else if (c.paranfce)
            Executar(std::string("UPDATE PARANFCE SET REGIMETRIBUTARIO = '") + c.paranfce + "'");
        else
            Executar("UPDATE PARANFCE SET REGIMETRIBUTARIO = NULL");
        // EXPECT rather than ASSERT matters here: after a mismatch the loop must go on to the next
        // statement, which gives the row back to company 01.
        EXPECT_EQ(GrupoCabecalhoNFCe::RegimeTributario(conexao_, c.regimeFilial), c.crt);
        Executar("UPDATE PARANFCE SET CODEMPRESA = '01' WHERE CODEMPRESA = 'ZZ'");
    }
}

TEST_F(Cabecalho, NoteTypeOfTheOperation) {
    struct Caso {
        const char* tipo;
        const char* devVenda;
        const char* tpNF;
    };
    // Type V gives 1, an outgoing note, unless DEVVENDA is S, which turns it into 0. A, D and 9
    // give 0. An empty type and a lower-case a give 1, so the letters are compared exactly.
    const Caso casos[] = {{"V", "N", "1"}, {"V", "S", "0"}, {"A", "N", "0"}, {"D", "N", "0"},
                          {"9", "N", "0"}, {"", "", "1"},   {"a", "N", "1"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + "/" + c.devVenda);
        // Builds an operation row out of nothing but parameters. The casts are needed because
        // Firebird can't tell the type of a bare parameter in a select list.
        SqlQuery operacao(conexao_, "Select Cast(:T As Varchar(1)) As TPOPERACAO, Cast(:D As Varchar(1)) As "
                                    "DEVVENDA From RDB$DATABASE");
        operacao.ParamByName("T").SetString(c.tipo);
        operacao.ParamByName("D").SetString(c.devVenda);
        operacao.Open();
        EXPECT_EQ(GrupoCabecalhoNFCe::TipoOperacao(operacao), c.tpNF);
    }
    // The same question asked of a real operation, read from CDOPERC with all its columns.
    SqlQuery devolucao(conexao_, "SELECT * FROM CDOPERC WHERE CDOPERC.CODOPER = :PCODOPER ");
    devolucao.ParamByName("PCODOPER").SetString("002");
    devolucao.Open();
    EXPECT_EQ(GrupoCabecalhoNFCe::TipoOperacao(devolucao), "0");
}

// A complete head (infNFe, ide, emit, dest) of the identified-customer sale.
TEST_F(Cabecalho, HeadOfASaleValidates) {
    ContextoGeracao contexto = Contexto("2");
    pugi::xml_document doc;
    pugi::xml_node raiz = doc.append_child("NFe");
    raiz.append_attribute("xmlns").set_value(testgeracao::NamespaceNFe());
    auto filial = Filial();
    auto cabecalho = CabecalhoVenda("000312");
    // The key is made from the same branch and sale rows as the groups below, so state, CNPJ and
    // month agree with them. No draw function is passed, so the code is random and the key differs
    // from run to run.
    const std::string chave = GrupoCabecalhoNFCe::GerarChaveAcesso(
        GrupoCabecalhoNFCe::CodigoIBGEUF(filial->FieldByName("ESTADO").AsString()),
        filial->FieldByName("CGC").AsString(), cabecalho->FieldByName("DT_EMISSAO").AsDateTime(), "1", "000312",
        "9");
    pugi::xml_node inf = GrupoCabecalhoNFCe::GerarInfNFe(doc, raiz, chave, contexto);
    // This query is never opened and has no payment columns. In layout 4.00 the group is built
    // without reading it.
    SqlQuery pagamento(conexao_, "Select 1 As X From RDB$DATABASE");
    // The groups are added in schema order: ide, emit, then dest. Each generator appends to inf,
    // so changing the order of the calls would change the document.
    GrupoCabecalhoNFCe::GerarGrupoIde(conexao_, doc, inf, *cabecalho, pagamento, "000312", "1", "3550308", "9", "1",
                                      chave, "SP", contexto);
    GrupoCabecalhoNFCe::GerarGrupoEmit(conexao_, doc, inf, *filial, false, "3550308",
                                       GrupoCabecalhoNFCe::RegimeTributario(
                                           conexao_, filial->FieldByName("REGIMETRIBUTARIO").AsString()));
    std::string erro;
    GrupoCabecalhoNFCe::GerarGrupoDest("000312", "1", conexao_, doc, inf, "000311", "01", erro, contexto);
    EXPECT_EQ(erro, "");
    // Compared with the key at hand and not with a fixed digit, because the key is random.
    EXPECT_EQ(Texto(inf, "ide/cDV"), chave.substr(43));
    // The regime comes from the branch and PARANFCE rows, whereas EmitOfTheBranch passes a fixed
    // "1".
    EXPECT_EQ(Texto(inf, "emit/CRT"), "3");
    EXPECT_EQ(testgeracao::ValidarNota(doc), "");
}

// The completed note is valid by itself, and the schema check does see a
// wrong group.
TEST(NotaMinima, ValidAloneAndCatchesAWrongGroup) {
    pugi::xml_document doc;
    testgeracao::NovaNota(doc);
    EXPECT_EQ(testgeracao::ValidarNota(doc), "");
    pugi::xml_node dest = doc.child("NFe").child("infNFe").append_child("dest");
    // Three digits where the schema wants eleven. The rest of the added group is in order, so the
    // CPF is what the check must object to.
    dest.append_child("CPF").text().set("123");
    dest.append_child("indIEDest").text().set("9");
    EXPECT_NE(testgeracao::ValidarNota(doc), "");
}
