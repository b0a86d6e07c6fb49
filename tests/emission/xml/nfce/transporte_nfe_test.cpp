// ctest-label: generation
// ctest-needs: firebird
#include "emission/xml/nfce/transporte_nfe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "emission/xml/nfce/nota_minima.h"
#include "emission/xml/nfce/vendas_amostra.h"
#include "foundation/util/errors.h"

using emission::GrupoTransporteNFe;
using foundation::DateTime;
using foundation::SqlQuery;

namespace {

// A path that leads nowhere gives a null pugixml node, whose text reads as "", and so does an
// empty element. Comparing with "" therefore can't prove that an element is absent; the tests
// check child() for that.
std::string Texto(pugi::xml_node no, const char* caminho) {
    return no.first_element_by_path(caminho).text().as_string();
}

// The tests reach GerarGrupoTransp by two routes: Transp feeds it the header of a stored sample
// sale, TranspDe a header made of chosen values, so that one field can vary at a time. Both take
// the document from the caller because a pugi::xml_node is only a handle into its document: the
// returned transp must not be used once doc is gone.
class Transporte : public testgeracao::VendasAmostra {
protected:
    // transp of a sample note, inside a note of its own.
    pugi::xml_node Transp(pugi::xml_document& doc, const std::string& numero) {
        pugi::xml_node inf = testgeracao::NovaNota(doc);
        // The header and the key passed below must name the same note: the header supplies freight
        // mode, carrier and CFOP, while numero is passed along for what is kept under the note's
        // own number.
        auto cabecalho = CabecalhoVenda(numero);
        GrupoTransporteNFe::GerarGrupoTransp(conexao_, doc, "01", numero, "01", *cabecalho, inf);
        return inf.child("transp");
    }
    // transp of a header made of the given values.
    pugi::xml_node TranspDe(pugi::xml_document& doc, const std::string& tipoFrete, const std::string& transportadora,
                            const std::string& cfop, const std::string& numero = "000399") {
        pugi::xml_node inf = testgeracao::NovaNota(doc);
        // RDB$DATABASE is Firebird's one-row system table, so the select yields exactly one header
        // without storing a sale. The casts give the parameters a type, which Firebird can't infer
        // in a select list, and limit each value to 10 characters. CODCLIENTE is fixed at 000311,
        // so a test that needs another customer city must update that customer.
        SqlQuery cabecalho(conexao_, "Select Cast(:F As Varchar(10)) As TIPOFRETE, Cast(:T As Varchar(10)) As "
                                     "CODTRANSPT, Cast(:N As Varchar(10)) As NOP, '000311' As CODCLIENTE "
                                     "From RDB$DATABASE");
        cabecalho.ParamByName("F").SetString(tipoFrete);
        cabecalho.ParamByName("T").SetString(transportadora);
        cabecalho.ParamByName("N").SetString(cfop);
        cabecalho.Open();
        // The number is independent of the made-up header. With the default 000399 a test decides
        // what the transport record holds by inserting a TRANSPNF row for 01/000399/01; with
        // 000312 it works on the sample note's data.
        GrupoTransporteNFe::GerarGrupoTransp(conexao_, doc, "01", numero, "01", cabecalho, inf);
        return inf.child("transp");
    }
};

}  // namespace

TEST_F(Transporte, FreightModeOfTheHeader) {
    // Types 1 to 5 come out one lower, so "1" gives 0 and "5" gives 4. The other inputs tried,
    // empty, "0", "9" and a letter, fall to 9, the mode for no freight, instead of being shifted:
    // "0" must not become -1, nor "9" become 8.
    const std::vector<std::pair<const char*, const char*>> casos = {
        {"1", "0"}, {"2", "1"}, {"3", "2"}, {"4", "3"}, {"5", "4"}, {"", "9"}, {"9", "9"}, {"0", "9"}, {"X", "9"}};
    for (const auto& [tipo, modalidade] : casos) {
        SCOPED_TRACE(tipo);
        pugi::xml_document doc;
        pugi::xml_node transp = TranspDe(doc, tipo, "", "5102");
        EXPECT_EQ(Texto(transp, "modFrete"), modalidade);
        // The header's carrier code is empty here, so the freight mode has to be written alone
        // even when it says that somebody carries the goods.
        EXPECT_FALSE(transp.child("transporta"));
        EXPECT_EQ(testgeracao::ValidarNota(doc), "");
    }
}

TEST_F(Transporte, CarrierVehicleVolumesAndSeal) {
    pugi::xml_document doc;
    pugi::xml_node transp = Transp(doc, "000312");
    EXPECT_EQ(Texto(transp, "modFrete"), "0");
    EXPECT_EQ(Texto(transp, "transporta/CNPJ"), "22333444000181");
    EXPECT_EQ(Texto(transp, "transporta/xNome"), "TRANSPORTES RAPIDOS LTDA");
    EXPECT_EQ(Texto(transp, "transporta/IE"), "222333444555");
    // Street, number and district are joined into the single xEnder field, separated by a comma
    // and a space.
    EXPECT_EQ(Texto(transp, "transporta/xEnder"), "AV DO ESTADO, 5000, CAMBUCI");
    EXPECT_EQ(Texto(transp, "transporta/xMun"), "SAO PAULO");
    EXPECT_EQ(Texto(transp, "transporta/UF"), "SP");
    EXPECT_EQ(Texto(transp, "veicTransp/placa"), "XYZ9K87");
    EXPECT_EQ(Texto(transp, "veicTransp/UF"), "SP");  // no state on the record: the carrier's
    EXPECT_EQ(Texto(transp, "veicTransp/RNTC"), "87654321");
    EXPECT_EQ(Texto(transp, "vol/qVol"), "2");
    EXPECT_EQ(Texto(transp, "vol/esp"), "CAIXA");
    EXPECT_EQ(Texto(transp, "vol/marca"), "BOA SAFRA");
    EXPECT_EQ(Texto(transp, "vol/nVol"), "1/2");
    // Weights are written with three decimals, trailing zeros included, while qVol above is a bare
    // whole number.
    EXPECT_EQ(Texto(transp, "vol/pesoL"), "10.000");
    EXPECT_EQ(Texto(transp, "vol/pesoB"), "10.500");
    EXPECT_EQ(Texto(transp, "vol/lacres/nLacre"), "LAC-0001");
    EXPECT_EQ(testgeracao::ValidarNota(doc), "");
}

TEST_F(Transporte, CarrierWithoutRegistrationNorVehicle) {
    pugi::xml_document doc;
    pugi::xml_node transp = Transp(doc, "000313");
    EXPECT_EQ(Texto(transp, "modFrete"), "2");
    EXPECT_EQ(Texto(transp, "transporta/CPF"), "52998224725");
    // Absence is checked on the node itself, because Texto would return "" for an empty IE element
    // as well.
    EXPECT_FALSE(transp.child("transporta").child("IE"));
    // Only two parts this time: a missing part must leave no empty place between commas.
    EXPECT_EQ(Texto(transp, "transporta/xEnder"), "RUA DOS MOTOBOYS, LIBERDADE");
    EXPECT_FALSE(transp.child("veicTransp"));
    EXPECT_FALSE(transp.child("vol"));
    EXPECT_EQ(testgeracao::ValidarNota(doc), "");
}

TEST_F(Transporte, CarrierDocumentBySize) {
    // The number of digits picks the element, and a document that lost its leading zeros gets them
    // back first. 11 digits stay a CPF and 14 a CNPJ; 13 digits are padded to 14 (2333444000181
    // becomes 02333444000181) and 9 digits to 11 (998224725 becomes 00998224725).
    const std::vector<std::pair<const char*, const char*>> casos = {
        {"52998224725", "CPF:52998224725"},
        {"22333444000181", "CNPJ:22333444000181"},
        {"2333444000181", "CNPJ:02333444000181"},
        {"998224725", "CPF:00998224725"},
    };
    for (const auto& [documento, esperado] : casos) {
        SCOPED_TRACE(documento);
        // Each pass overwrites the document of the same carrier, T311, which TranspDe then names
        // in its header, so the cases don't depend on their order.
        Executar(std::string("UPDATE TRANSPT SET CGCCPF = '") + documento + "' WHERE CODTRANSPT = 'T311'");
        pugi::xml_document doc;
        // Taking the first child, not a named one, also checks the order: the document has to open
        // the transporta group.
        const pugi::xml_node primeiro = TranspDe(doc, "1", "T311", "5102").child("transporta").first_child();
        const std::string e = esperado;
        // The expected text is split at its colon: "CPF:52998224725" gives the element name CPF
        // and the value 52998224725.
        EXPECT_EQ(primeiro.name(), e.substr(0, e.find(':')));
        EXPECT_EQ(std::string(primeiro.text().as_string()), e.substr(e.find(':') + 1));
        EXPECT_EQ(testgeracao::ValidarNota(doc), "");
    }
}

// A code without a carrier record is not an error: the freight mode is still written, and the
// whole transporta group is left out rather than written empty.
TEST_F(Transporte, UnknownCarrierCodeWritesNoCarrier) {
    pugi::xml_document doc;
    pugi::xml_node transp = TranspDe(doc, "1", "NAOEXISTE", "5102");
    EXPECT_EQ(Texto(transp, "modFrete"), "0");
    EXPECT_FALSE(transp.child("transporta"));
    EXPECT_EQ(testgeracao::ValidarNota(doc), "");
}

TEST_F(Transporte, VehicleOfTheCarrierWhenTheRecordHasNoPlate) {
    // The key matches the defaults of TranspDe (01, 000399, 01), so this row is the note's
    // transport record. It has a species but no plate, which makes the vehicle come from carrier
    // T310.
    Executar("INSERT INTO TRANSPNF (CODEMPRESA, NUMNF, SERIE, ESPECIE) VALUES ('01', '000399', '01', 'PACOTE')");
    {
        pugi::xml_document doc;
        pugi::xml_node transp = TranspDe(doc, "1", "T310", "5102");
        EXPECT_EQ(Texto(transp, "veicTransp/placa"), "XYZ9K87");
        EXPECT_EQ(Texto(transp, "veicTransp/UF"), "SP");  // state of the vehicle's city
        EXPECT_EQ(Texto(transp, "veicTransp/RNTC"), "87654321");
        EXPECT_EQ(Texto(transp, "vol/esp"), "PACOTE");
        // The row leaves the quantity unset, and an unset quantity must drop the element rather
        // than write a zero.
        EXPECT_FALSE(transp.child("vol").child("qVol"));
        EXPECT_EQ(testgeracao::ValidarNota(doc), "");
    }
    // a vehicle without RNTC is not named
    Executar("UPDATE VEICULOS SET RNTC = ' -/ ' WHERE PLACA = 'XYZ9K87'");
    pugi::xml_document doc;
    // The stored ' -/ ' is not empty, but it holds nothing except separators and blanks, so it
    // counts as no RNTC and takes the whole vehicle group with it, plate included.
    EXPECT_FALSE(TranspDe(doc, "1", "T310", "5102").child("veicTransp"));
    EXPECT_EQ(testgeracao::ValidarNota(doc), "");
}

TEST_F(Transporte, VehicleLookupsBindThePlate) {
    EXPECT_EQ(GrupoTransporteNFe::EstadoVeiculo(conexao_, "ABC1D23"), "MG");
    EXPECT_EQ(GrupoTransporteNFe::RNTCVeiculo(conexao_, "ABC1D23"), "12345678");
    // An unknown plate gives an empty string, not an exception, so callers can treat a missing
    // vehicle and an empty field alike.
    EXPECT_EQ(GrupoTransporteNFe::EstadoVeiculo(conexao_, "NADA"), "");
    EXPECT_EQ(GrupoTransporteNFe::RNTCVeiculo(conexao_, "NADA"), "");
    // A quote inside the plate has to be compared as part of the value. It then matches no vehicle
    // and gives "", where a plate pasted into the SQL text would change the statement or break its
    // syntax.
    EXPECT_EQ(GrupoTransporteNFe::RNTCVeiculo(conexao_, "X' OR 1=1"), "");
    EXPECT_EQ(GrupoTransporteNFe::EstadoVeiculo(conexao_, "X\" OR 1=1"), "");
    Executar("UPDATE VEICULOS SET RNTC = '123-45/6' WHERE PLACA = 'ABC1D23'");
    // The lookup returns the column as stored, punctuation included. Any cleaning for the XML is
    // therefore up to the code that writes the group, not to this method.
    EXPECT_EQ(GrupoTransporteNFe::RNTCVeiculo(conexao_, "ABC1D23"), "123-45/6");
}

TEST_F(Transporte, OnlyASealGivesAVolumeWithTheSealOnly) {
    Executar("INSERT INTO TRANSPNF (CODEMPRESA, NUMNF, SERIE, NUMEROLACRE) VALUES ('01', '000399', '01', 'L-77')");
    pugi::xml_document doc;
    // Freight mode 9 and an empty carrier code leave the seal as the sole reason for a vol group,
    // so this shows that volumes don't depend on having a carrier.
    pugi::xml_node vol = TranspDe(doc, "9", "", "5102").child("vol");
    // The test must stop here if vol is missing: the first and last child of a null node are both
    // null, and the comparison of the two below would pass for the wrong reason.
    ASSERT_TRUE(vol);
    // The name is wrapped in std::string because EXPECT_EQ on two C strings compares their
    // addresses, not their text.
    EXPECT_EQ(std::string(vol.first_child().name()), "lacres");
    EXPECT_EQ(vol.first_child(), vol.last_child());
    EXPECT_EQ(Texto(vol, "lacres/nLacre"), "L-77");
    EXPECT_EQ(testgeracao::ValidarNota(doc), "");
}

// The layout 4.00 vehicle rule, switched on by its date.
TEST_F(Transporte, VehicleRuleOfLayout400) {
    struct Caso {
        const char* nome;
        const char* cfop;
        const char* estadosComRegra;  // PARADIV UF_GERAVEICULOTRANSPORTE, or nullptr
        const char* cidadeCliente;
        const char* dataNT;  // PARADIV DATA_NT_1.5, or nullptr (missing: reached)
        bool veiculo;
    };
    // Once the date is reached, CFOPs starting with 2 or 6 lose the vehicle whatever the states
    // listed. A CFOP starting with 5 loses it only when the branch's state is in the list and the
    // customer's city differs from the branch's: with "MG,SP", city 3550308 keeps it and 3106200
    // drops it. The 7102 and empty CFOPs keep it even with SP listed and another city.
    const Caso casos[] = {
        {"interstate", "6102", nullptr, "3550308", nullptr, false},
        {"interstate from another state", "2102", nullptr, "3550308", nullptr, false},
        {"interstate before the date", "6102", nullptr, "3550308", "2999-01-01", true},
        {"interstate after the date", "6102", nullptr, "3550308", "2018-01-01", false},
        {"in state, state without the rule", "5102", "MG,RS", "3106200", nullptr, true},
        {"in state, same municipality", "5102", "MG,SP", "3550308", nullptr, true},
        {"in state, other municipality", "5102", "MG,SP", "3106200", nullptr, false},
        {"other CFOP", "7102", "SP", "3106200", nullptr, true},
        {"empty CFOP", "", "SP", "3106200", nullptr, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Null in a case means that the parameter has no row at all, so what the previous case
        // inserted must go first; otherwise its date or state list would decide this one.
        Executar("DELETE FROM PARADIV WHERE ID_DESCRICAO IN ('UF_GERAVEICULOTRANSPORTE', 'DATA_NT_1.5')");
        if (c.estadosComRegra)
            Executar(std::string("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES "
                                 "('UF_GERAVEICULOTRANSPORTE', 'S', '") +
                     c.estadosComRegra + "')");
        if (c.dataNT)
            Executar(std::string("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('DATA_NT_1.5', 'D', '") +
                     c.dataNT + "')");
        // Customer 000311 is the one TranspDe writes into its header, so this update sets the city
        // that the rule compares with the branch's.
        Executar(std::string("UPDATE CLIENTE SET CODCIDADE = '") + c.cidadeCliente + "' WHERE CODCLIENTE = '000311'");
        pugi::xml_document doc;
        // Note 000312 and carrier T310 yield a vehicle whenever the rule allows it, as the cases
        // expecting true show, so a missing veicTransp can be put down to the rule.
        pugi::xml_node transp = TranspDe(doc, "1", "T310", c.cfop, "000312");
        // The node is converted explicitly because pugixml's own conversion doesn't yield a plain
        // bool for EXPECT_EQ to compare.
        EXPECT_EQ(bool(transp.child("veicTransp")), c.veiculo);
        EXPECT_EQ(testgeracao::ValidarNota(doc), "");
    }
}

// A branch whose city is not registered has no municipality to compare
// with: the rule says so instead of reading a city that is not there; a
// branch in Bahia needs no municipality.
TEST_F(Transporte, VehicleRuleOfABranchWhoseCityIsNotRegistered) {
    Executar("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('UF_GERAVEICULOTRANSPORTE', 'S', 'SP,BA')");
    Executar("UPDATE FILIAIS SET CODCIDADE = '9999999' WHERE CODEMPRESA = '01'");
    // The session holds the branch as it was loaded, so every change to FILIAIS in this test is
    // followed by another setFilialLogada; without it the rule would go on using the old city and
    // state.
    foundation::GetSessao().setFilialLogada("01", &conexao_);
    // This is the precondition of the whole test: if the session still had a city, the error
    // expected below would have no cause.
    ASSERT_EQ(foundation::GetSessao().getFilialLogada()->Cidade, nullptr);
    pugi::xml_document doc;
    try {
        TranspDe(doc, "1", "T310", "5102", "000312");
        // ADD_FAILURE records the failure and carries on, whereas FAIL would return from the test
        // and skip the lines at the end that restore the branch.
        ADD_FAILURE() << "no error";
    } catch (const foundation::Erro& e) {
        EXPECT_STREQ(e.what(), "cidade da filial não cadastrada");
    }
    // interstate: forbidden before the municipality matters
    pugi::xml_document interestadual;
    EXPECT_FALSE(TranspDe(interestadual, "1", "T310", "6102", "000312").child("veicTransp"));

    // Only the state changes; the city stays unregistered. BA is in the list inserted above, so
    // the rule does apply to the branch, and the vehicle must come out without an error and
    // without a city.
    Executar("UPDATE FILIAIS SET ESTADO = 'BA' WHERE CODEMPRESA = '01'");
    foundation::GetSessao().setFilialLogada("01", &conexao_);
    pugi::xml_document bahia;
    EXPECT_TRUE(TranspDe(bahia, "1", "T310", "5102", "000312").child("veicTransp"));
    EXPECT_EQ(testgeracao::ValidarNota(bahia), "");
    // Puts back the state and city and loads the branch again, so that the session isn't left
    // holding the Bahia branch.
    Executar("UPDATE FILIAIS SET ESTADO = 'SP', CODCIDADE = '3550308' WHERE CODEMPRESA = '01'");
    foundation::GetSessao().setFilialLogada("01", &conexao_);
}

TEST_F(Transporte, VehicleRuleOfTheNFCeEmission) {
    // The module and the EmissaoNFCe link together select the NFC-e parameters. Both are set back
    // at the end, since the session is reached through a global accessor and not owned by this
    // test.
    foundation::GetSessao().setModulo("NFC");
    foundation::GetSessao().links().EmissaoNFCe = true;
    // PARANFE's date does not count for the NFC-e emission, its own does
    Executar("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('DATA_NT_1.5', 'D', '2999-01-01')");
    EXPECT_TRUE(GrupoTransporteNFe::NotaTecnica15Vigente(conexao_));
    Executar("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('DATA_NT_1.5_NFCE', 'D', '2999-01-01')");
    EXPECT_FALSE(GrupoTransporteNFe::NotaTecnica15Vigente(conexao_));
    Executar("UPDATE PARADIV SET CAMPODATE = '2018-01-01' WHERE ID_DESCRICAO = 'DATA_NT_1.5_NFCE'");
    EXPECT_TRUE(GrupoTransporteNFe::NotaTecnica15Vigente(conexao_));
    // The date was reached one line earlier, so this false comes from the layout alone: the rule
    // needs both a reached date and a layout newer than 3.10.
    Executar("UPDATE PARANFCE SET VERSAOLAYOUT = '3.10'");
    EXPECT_FALSE(GrupoTransporteNFe::NotaTecnica15Vigente(conexao_));
    foundation::GetSessao().setModulo("FAT");
    foundation::GetSessao().links().EmissaoNFCe = false;
}

// --- retained ST ----------------------------------------------------------------

namespace {

struct ValoresST {
    // ValoresSTRetido returns its results through reference arguments, and -1 is a value that none
    // of the expected results take. A field still at -1 was not written, which separates "no
    // source found" from a source that gave zero.
    double base = -1, anterior = -1, aliquotaFCP = -1, proprio = -1;
};

}  // namespace

TEST_F(Transporte, RetainedSTFromTheLatestSource) {
    // a sale of the fuel after the purchase, by an adjustment operation
    Executar("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, DT_EMISSAO, CODOPER, CODCLIENTE) "
             "VALUES ('01', '000390', '01', '2024-04-20', '003', '000001')");
    // The stored values are totals of the item and come back per unit: with a quantity of 10, 70
    // gives 7, 12.6 gives 1.26 and 9 gives 0.9. The rate of 2 is a percentage and is not divided.
    Executar("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ID_ITEM, CODPROD, CODGRADE, QUANTIDADE, VLRBASEICMSST, "
             "VLRICMSST, VLRICMS, ALIQFCPUFDEST, VALORFCPST) "
             "VALUES ('01', '000390', '01', 1, '000003', '', 10, 70, 12.6, 9, 2, 0)");
    // a returned sale later still does not count
    Executar("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, DT_EMISSAO, CODOPER, CODCLIENTE) "
             "VALUES ('01', '000391', '01', '2024-04-25', '002', '000001')");
    // With a quantity of 1, the 99s would come back unchanged, so they would stand out if this
    // later sale were taken as the source.
    Executar("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ID_ITEM, CODPROD, CODGRADE, QUANTIDADE, VLRBASEICMSST, "
             "VLRICMSST, VLRICMS) VALUES ('01', '000391', '01', 1, '000003', '', 1, 99, 99, 99)");

    struct Caso {
        const char* nome;
        DateTime data;
        bool fcp;
        ValoresST esperado;
    };
    // The same product is asked about on different days, and the latest source up to the day wins.
    // An empty list as the expected result means all four values stay at -1. In the last case the
    // later sale exists but its VALORFCPST is 0, so FCP mode finds nothing to use and must not
    // fall back to the plain ST values.
    const Caso casos[] = {
        {"before any source", DateTime::FromParts(2024, 4, 1), false, {}},
        {"the purchase", DateTime::FromParts(2024, 4, 10), false, {6.5, 1.17, 0, 0.81}},
        {"the later sale", DateTime::FromParts(2024, 5, 12), false, {7, 1.26, 2, 0.9}},
        {"FCP mode without FCP-ST anywhere", DateTime::FromParts(2024, 5, 12), true, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ValoresST v;
        GrupoTransporteNFe::ValoresSTRetido(conexao_, v.base, v.anterior, c.data, "000003", "", c.fcp,
                                            v.aliquotaFCP, v.proprio);
        EXPECT_NEAR(v.base, c.esperado.base, 1e-9);
        EXPECT_NEAR(v.anterior, c.esperado.anterior, 1e-9);
        EXPECT_NEAR(v.aliquotaFCP, c.esperado.aliquotaFCP, 1e-9);
        EXPECT_NEAR(v.proprio, c.esperado.proprio, 1e-9);
    }
}

TEST_F(Transporte, RetainedSTCarriedOverOutsideTheNoteAndFromTheOpeningInventory) {
    const DateTime dia = DateTime::FromParts(2024, 5, 12);
    // carried-over values of a purchase, per unit sold (QTDUNIDSAIDA)
    Executar("INSERT INTO NFENTRC (CODEMPRESA, CODFORNEC, NUMNF, SERIE, DT_ENTRADA) "
             "VALUES ('01', 'F002', '000077', '1', '2024-03-01')");
    // One purchased unit holds 20 units sold, so the item's totals are divided by 20: base 100
    // gives 5, FCP-ST 4 gives 0.2 and ICMS 40 gives 2. The rate stays 2.
    Executar("INSERT INTO NFENTRI (CODEMPRESA, CODFORNEC, NUMNF, SERIE, ID_ITEM, CODPROD, CODGRADE, QUANTIDADE, "
             "QTDUNIDSAIDA, VLRICMS, VLRBASEFCPSTANTERIOR, VLRFCPSTANTERIOR, ALIQUOTAFCPSTANTERIOR) "
             "VALUES ('01', 'F002', '000077', '1', 1, '000004', '', 1, 20, 40, 100, 4, 2)");
    ValoresST fcp;
    GrupoTransporteNFe::ValoresSTRetido(conexao_, fcp.base, fcp.anterior, dia, "000004", "", true, fcp.aliquotaFCP,
                                        fcp.proprio);
    EXPECT_NEAR(fcp.base, 5, 1e-9);
    EXPECT_NEAR(fcp.anterior, 0.2, 1e-9);
    EXPECT_NEAR(fcp.proprio, 2, 1e-9);
    EXPECT_NEAR(fcp.aliquotaFCP, 2, 1e-9);

    // ST charged outside the note (ICMS mode only), no rate
    Executar("INSERT INTO NFENTRI (CODEMPRESA, CODFORNEC, NUMNF, SERIE, ID_ITEM, CODPROD, CODGRADE, QUANTIDADE, "
             "QTDUNIDSAIDA, VLRICMS) VALUES ('01', 'F002', '000077', '1', 2, '000001', '', 4, 0, 8)");
    // ID_ITEM 2 ties these amounts to the purchase item inserted just above, which has no ST
    // values of its own.
    Executar("INSERT INTO NFENTRIICMSST (CODEMPRESA, CODFORNEC, NUMNF, CODPROD, CODGRADE, ID_ITEM, BASESTFORANF, "
             "VALORSTFORANF) VALUES ('01', 'F002', '000077', '000001', '', 2, 100, 18)");
    ValoresST fora;
    GrupoTransporteNFe::ValoresSTRetido(conexao_, fora.base, fora.anterior, dia, "000001", "", false,
                                        fora.aliquotaFCP, fora.proprio);
    EXPECT_NEAR(fora.base, 25, 1e-9);
    EXPECT_NEAR(fora.anterior, 4.5, 1e-9);
    EXPECT_NEAR(fora.proprio, 2, 1e-9);
    // This source has no FCP rate, so the argument is left as the caller set it. A caller must
    // therefore initialise it before the call.
    EXPECT_EQ(fora.aliquotaFCP, -1);

    // the opening inventory of a grade, its latest start on or before the day
    Executar("INSERT INTO INCIEST (CODEMPRESA, CODPROD, CODGRADE, DATAINICIO, QUANTIDADE, PRECOMEDIO, "
             "VLRICMSSTIMPLANTACAO, VLRICMSOPIMPLANTACAO) VALUES ('01', '000005', 'M', '2023-01-01', 10, 300, 1, 2)");
    Executar("INSERT INTO INCIEST (CODEMPRESA, CODPROD, CODGRADE, DATAINICIO, QUANTIDADE, PRECOMEDIO, "
             "VLRICMSSTIMPLANTACAO, VLRICMSOPIMPLANTACAO) VALUES ('01', '000005', 'M', '2024-01-01', 0, 50, 3, 4)");
    // The three starts surround the day asked about, 2024-05-12. The 2025 row is still in the
    // future and the 2023 row has been superseded, so 2024 must be chosen; each row has different
    // figures, so a wrong choice shows in the result.
    Executar("INSERT INTO INCIEST (CODEMPRESA, CODPROD, CODGRADE, DATAINICIO, QUANTIDADE, PRECOMEDIO, "
             "VLRICMSSTIMPLANTACAO, VLRICMSOPIMPLANTACAO) VALUES ('01', '000005', 'M', '2025-01-01', 1, 9, 9, 9)");
    ValoresST inicial;
    GrupoTransporteNFe::ValoresSTRetido(conexao_, inicial.base, inicial.anterior, dia, "000005", "M", false,
                                        inicial.aliquotaFCP, inicial.proprio);
    EXPECT_NEAR(inicial.base, 50, 1e-9);  // no quantity: divided by 1
    EXPECT_NEAR(inicial.anterior, 3, 1e-9);
    EXPECT_NEAR(inicial.proprio, 4, 1e-9);
    EXPECT_EQ(inicial.aliquotaFCP, -1);
    ValoresST outraGrade;
    // Grade P has no inventory row of its own, and grade M's must not stand in for it, so the base
    // stays at -1.
    GrupoTransporteNFe::ValoresSTRetido(conexao_, outraGrade.base, outraGrade.anterior, dia, "000005", "P", false,
                                        outraGrade.aliquotaFCP, outraGrade.proprio);
    EXPECT_EQ(outraGrade.base, -1);
}

TEST_F(Transporte, RetainedSTFailureHasItsOwnMessage) {
    // Dropping the table makes the opening inventory lookup fail in the database. Product 000005
    // grade M is the pair that reaches this source in the test above; the database error must
    // arrive as a foundation::Erro with the fixed message.
    Executar("DROP TABLE INCIEST");
    ValoresST v;
    try {
        GrupoTransporteNFe::ValoresSTRetido(conexao_, v.base, v.anterior, DateTime::FromParts(2024, 5, 12), "000005",
                                            "M", false, v.aliquotaFCP, v.proprio);
        FAIL() << "no error";
    } catch (const foundation::Erro& e) {
        EXPECT_STREQ(e.what(), "Houve um problema no calculo do ST Retido na nota.");
    }
}

// --- apportionment --------------------------------------------------------------------

TEST_F(Transporte, SharesOfTheGoodsAddUpToTheValue) {
    struct Item {
        int id;
        const char* produto;
        const char* grade;
        bool icms;
        bool servico;
    };
    // 000315: the fuel twice, three goods without ICMS, a service
    const std::vector<Item> itens = {
        {1, "000001", "", true, false},  {2, "000003", "", false, false}, {3, "000004", "", true, false},
        {4, "000005", "P", true, false}, {5, "000005", "M", true, false}, {6, "000005", "G", false, false},
        {7, "000003", "", false, false}, {8, "000002", "", false, true},
    };
    // The small amount is the hard one: 0.07 spread over seven goods of unequal value would lose
    // or gain cents if each share were rounded to two places.
    for (const double valor : {1.00, 0.07, 1234.56}) {
        for (const bool somenteICMS : {false, true}) {
            SCOPED_TRACE(std::to_string(valor) + (somenteICMS ? " ICMS items" : " all goods"));
            double soma = 0;
            for (const Item& item : itens) {
                // The item id is needed because product 000003 is on the note twice, as items 2
                // and 7, and product and grade can't tell them apart.
                const double parte = GrupoTransporteNFe::ProporcaoItem(conexao_, "01", somenteICMS, valor, item.grade,
                                                                       item.produto, "01", "000315", item.id);
                if (item.servico || (somenteICMS && !item.icms)) {
                    EXPECT_EQ(parte, 0) << item.id;
                } else {
                    EXPECT_GT(parte, 0) << item.id;
                }
                soma += parte;
            }
            // The tolerance is far below a cent, so the shares must add up without any correction
            // by the caller.
            EXPECT_NEAR(soma, valor, 1e-9);
        }
    }
    // 24.90 of 146.23 (the goods); without an item id, the first fuel item
    EXPECT_NEAR(GrupoTransporteNFe::ProporcaoItem(conexao_, "01", false, 1.00, "", "000001", "01", "000315"),
                24.90 / 146.23, 1e-12);
    EXPECT_NEAR(GrupoTransporteNFe::ProporcaoItem(conexao_, "01", false, 1.00, "", "000003", "01", "000315"),
                19.66 / 146.23, 1e-12);
    // Counting only the items with ICMS lowers the divisor from 146.23 to 113.20, so the same
    // 24.90 takes a larger part: about 0.220 of the value instead of 0.170.
    EXPECT_NEAR(GrupoTransporteNFe::ProporcaoItem(conexao_, "01", true, 1.00, "", "000001", "01", "000315"),
                24.90 / 113.20, 1e-12);
}

TEST_F(Transporte, ThreeItemsOfOneCent) {
    double soma = 0;
    for (const auto& [produto, grade] : std::vector<std::pair<const char*, const char*>>{
             {"000001", ""}, {"000004", ""}, {"000005", "P"}}) {
        const double parte =
            GrupoTransporteNFe::ProporcaoItem(conexao_, "01", false, 0.03, grade, produto, "01", "000316");
        // Three equal items split 0.03 into 0.01 each; the tolerance is there because the division
        // is done in floating point.
        EXPECT_NEAR(parte, 0.01, 1e-12);
        soma += parte;
    }
    EXPECT_NEAR(soma, 0.03, 1e-12);
    // A product that isn't on the note has a share of exactly 0, not an error.
    EXPECT_EQ(GrupoTransporteNFe::ProporcaoItem(conexao_, "01", false, 0.03, "", "000003", "01", "000316"), 0);
    // A note that doesn't exist has no goods to divide by, and the result must still be 0 rather
    // than a division by zero.
    EXPECT_EQ(GrupoTransporteNFe::ProporcaoItem(conexao_, "01", false, 0.03, "", "000001", "01", "999999"), 0);
}
