// ctest-label: publication
#include "emission/publish/dados_nfe.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "emission/publish/thread_transmissao_nfe_ws.h"
#include "foundation/json/funcoes_json.h"
#include "foundation/util/errors.h"

using namespace emission;
using foundation::DateTime;
using Json = foundation::TFuncoesJson::Json;

namespace {

// The failure text of a call, or "" when it passes.
std::string Falha(const std::function<void()>& chamada) {
    try {
        chamada();
    } catch (const foundation::Erro& e) {
        return e.what();
    }
    return "";
}

TEST(DadosNFe, SerieConformeOTipoDeNota) {
    const std::string kNFCe = "A série da NFC-e deve possuir 2 caracteres entre 10 e 79!";
    const std::string kNF = "A série da NF deve possuir 1 caracter!";
    struct Caso {
        TTipoNFe tipo;
        const char* serie;
        std::string falha;   // "" = accepted
        const char* guardada;
    };
    const std::vector<Caso> casos = {
        {TTipoNFe::tpNFCe, "5", kNFCe, ""},
        {TTipoNFe::tpNFCe, "07", kNFCe, ""},
        {TTipoNFe::tpNFCe, "10", "", "10"},
        {TTipoNFe::tpNFCe, " 010 ", "", "10"},
        {TTipoNFe::tpNFCe, "79", "", "79"},
        {TTipoNFe::tpNFCe, "85", "", "85"},
        {TTipoNFe::tpNFCe, "B0", "", "B0"},
        {TTipoNFe::tpNFCe, "100", kNFCe, ""},
        {TTipoNFe::tpNFCe, "ABC", "'ABC' is not a valid integer value", ""},
        {TTipoNFe::tpNFCe, "   ", "A série da NF não pode ficar em branco!", ""},
        {TTipoNFe::tpNFe, "1", "", "1"},
        {TTipoNFe::tpNFe, "01", "", "1"},
        {TTipoNFe::tpNFe, "12", kNF, ""},
        {TTipoNFe::tpNFe, "92", "", "92"},
        {TTipoNFe::tpNFe, "B0", kNF, ""},
        {TTipoNFe::tpNFe, "100", "", "100"},
        {TTipoNFe::tpNFSe, "U", "", "U"},
        {TTipoNFe::tpNFSe, "", "A série da NF não pode ficar em branco!", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::to_string(static_cast<int>(caso.tipo)) + " '" + caso.serie + "'");
        TDadosNFe d;
        d.SetTipoNFe(caso.tipo);
        EXPECT_EQ(Falha([&] { d.SetSerie(caso.serie); }), caso.falha);
        EXPECT_EQ(d.Serie(), caso.guardada);
    }
}

TEST(DadosNFe, SettersRecusamComAsMensagensDoServico) {
    using Setter = std::function<void(TDadosNFe&)>;
    struct Caso {
        const char* nome;
        TTipoNFe tipo;
        TTipoSincNFe sinc;
        Setter setter;
        std::string falha;
    };
    const auto emissao = TTipoSincNFe::tsEMISSAO;
    const auto cancelamento = TTipoSincNFe::tsCANCELAMENTO;
    const std::string chave45(45, '1');
    const std::vector<Caso> casos = {
        {"empresa vazia", TTipoNFe::tpNFCe, emissao, [](TDadosNFe& d) { d.SetCodEmpresa("  "); },
         "O código da empresa da NF não pode ficar em branco!"},
        {"empresa de 3", TTipoNFe::tpNFCe, emissao, [](TDadosNFe& d) { d.SetCodEmpresa("001"); },
         "O código da empresa da NF deve possuir 2 caracteres!"},
        {"empresa de 2 com espaços", TTipoNFe::tpNFCe, emissao, [](TDadosNFe& d) { d.SetCodEmpresa(" 01 "); }, ""},
        {"número vazio", TTipoNFe::tpNFCe, emissao, [](TDadosNFe& d) { d.SetNumNF(""); },
         "O número da NF não pode ficar em branco!"},
        {"número de 7", TTipoNFe::tpNFCe, emissao, [](TDadosNFe& d) { d.SetNumNF("0000123"); },
         "O número da NF deve possuir 8 caracteres!"},
        {"número de 8", TTipoNFe::tpNFCe, emissao, [](TDadosNFe& d) { d.SetNumNF("00000123"); }, ""},
        {"sem data", TTipoNFe::tpNFCe, emissao, [](TDadosNFe& d) { d.SetDataEmissao(DateTime()); },
         "A data de emissão não pode ficar em branco!"},
        {"chave vazia", TTipoNFe::tpNFCe, emissao, [](TDadosNFe& d) { d.SetChave(""); },
         "A chave da NF-e não pode ficar em branco!"},
        {"chave longa", TTipoNFe::tpNFe, emissao, [&](TDadosNFe& d) { d.SetChave(chave45); },
         "A chave da NF-e não pode conter mais de 44 caracteres!"},
        {"código NFS-e vazio", TTipoNFe::tpNFSe, emissao, [](TDadosNFe& d) { d.SetChave(""); },
         "A chave da NFS-e não pode ficar em branco!"},
        {"chave vazia no cancelamento", TTipoNFe::tpNFCe, cancelamento, [](TDadosNFe& d) { d.SetChave(""); }, ""},
        {"XML vazio", TTipoNFe::tpNFCe, emissao, [](TDadosNFe& d) { d.SetXML(" \r\n"); },
         "O XML do tipo de sincronização da NF-e não pode ficar em branco!"},
        {"XML vazio de NFS-e", TTipoNFe::tpNFSe, emissao, [](TDadosNFe& d) { d.SetXML(""); },
         "O XML do tipo de sincronização da NFS-e não pode ficar em branco!"},
        {"XML vazio no cancelamento", TTipoNFe::tpNFCe, cancelamento, [](TDadosNFe& d) { d.SetXML(""); }, ""},
        {"número NFS-e vazio", TTipoNFe::tpNFSe, emissao, [](TDadosNFe& d) { d.SetNumeroNFSe(""); },
         "O número da NFS-e não pode ficar em branco!"},
        {"número NFS-e de 16", TTipoNFe::tpNFSe, emissao, [](TDadosNFe& d) { d.SetNumeroNFSe(std::string(16, '9')); },
         "O número da NFS-e não pode conter mais de 15 caracteres!"},
        {"número NFS-e vazio no cancelamento", TTipoNFe::tpNFSe, cancelamento,
         [](TDadosNFe& d) { d.SetNumeroNFSe(""); }, ""},
        {"número NFS-e vazio de NFC-e", TTipoNFe::tpNFCe, emissao, [](TDadosNFe& d) { d.SetNumeroNFSe(""); }, ""},
        {"XML de cancelamento vazio", TTipoNFe::tpNFCe, cancelamento,
         [](TDadosNFe& d) { d.SetXML_CANCELAMENTO(""); }, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TDadosNFe d;
        d.SetTipoNFe(caso.tipo);
        d.SetTipoSincNFe(caso.sinc);
        EXPECT_EQ(Falha([&] { caso.setter(d); }), caso.falha);
    }
}

TEST(DadosNFe, RegistroNovoEValidar) {
    TDadosNFe d;
    EXPECT_EQ(d.TipoAmbiente(), TTipoAmbienteNFe::taHOMOLOGACAO);
    EXPECT_EQ(d.TipoNFe(), TTipoNFe::tpNFe);
    EXPECT_EQ(d.TipoSincNFe(), TTipoSincNFe::tsEMISSAO);
    EXPECT_EQ(d.DescricaoTipoNFe(), "NF-e");
    EXPECT_TRUE(d.DataEmissao().IsNull());
    EXPECT_EQ(Falha([&] { d.Validar(true); }), "O código da empresa da NF não pode ficar em branco!");

    d.SetTipoNFe(TTipoNFe::tpNFCe);
    d.SetCodEmpresa("01");
    d.SetNumNF("00000123");
    d.SetSerie("10");
    EXPECT_EQ(Falha([&] { d.Validar(true); }), "");
    EXPECT_EQ(Falha([&] { d.Validar(false); }), "A data de emissão não pode ficar em branco!");
    d.SetDataEmissao(DateTime::FromParts(2024, 3, 1));
    EXPECT_EQ(Falha([&] { d.Validar(false); }), "A chave da NF-e não pode ficar em branco!");

    // Changing the kind after the values: the rules of the new kind apply.
    d.SetTipoNFe(TTipoNFe::tpNFe);
    EXPECT_EQ(Falha([&] { d.Validar(true); }), "A série da NF deve possuir 1 caracter!");
    d.SetTipoNFe(TTipoNFe::tpNFSe);
    EXPECT_EQ(d.DescricaoTipoNFe(), "NFS-e");
    d.Limpar();
    EXPECT_EQ(d.TipoNFe(), TTipoNFe::tpNFe);
    EXPECT_EQ(d.CodEmpresa(), "");
}

TEST(LoginSinc, ValidacaoESenha) {
    TLoginSinc l;
    EXPECT_EQ(Falha([&] { l.SetCNPJ(""); }), "O CNPJ do emissor não pode ficar em branco!");
    EXPECT_EQ(Falha([&] { l.SetCNPJ("12.345.678/0001-90"); }), "O CNPJ do emissor deve possuir 14 caracteres!");
    EXPECT_EQ(Falha([&] { l.SetDataMov(DateTime()); }), "A data de movimentação não pode ficar em branco!");
    EXPECT_EQ(Falha([&] { l.SetSenhaAcesso(" "); }), "A senha de acesso não pode ficar em branco!");
    l.SetCNPJ(" 12345678000190 ");
    EXPECT_EQ(l.CNPJ(), "12345678000190");
    l.SetDataMov(DateTime::FromParts(2024, 3, 15));
    l.GerarSenhaAcesso();
    const std::string senha = l.SenhaAcesso();
    EXPECT_FALSE(senha.empty());
    EXPECT_EQ(senha.find_first_not_of("0123456789"), std::string::npos) << senha;
    l.GerarSenhaAcesso();
    EXPECT_EQ(l.SenhaAcesso(), senha);  // deterministic
    l.SetDataMov(DateTime::FromParts(2024, 3, 16));
    l.GerarSenhaAcesso();
    EXPECT_NE(l.SenhaAcesso(), senha);
    l.Limpar();
    EXPECT_EQ(l.CNPJ(), "");
    EXPECT_TRUE(l.DataMov().IsNull());
}

TEST(DadosNF, RegistroDoServicoEmOrdemComNulosEXmlInalterado) {
    TLoginSinc login;
    login.SetCNPJ("12345678000190");
    TDadosNFe d;
    d.SetTipoNFe(TTipoNFe::tpNFCe);
    d.SetTipoAmbiente(TTipoAmbienteNFe::taPRODUCAO);
    d.SetCodEmpresa("01");
    d.SetNumNF("00000123");
    d.SetSerie("10");
    d.SetDataEmissao(DateTime::FromParts(2024, 3, 5, 13, 45));
    d.SetChave("35240312345678000190650100000001231000001236");
    const std::string xml = "<nfeProc><NFe><infAdic>C:\\ERP\\xml</infAdic>\r\n<x a=\"1\"/></NFe></nfeProc>";
    d.SetXML(xml);

    const TDadosNF nota = TThreadTransmissaoNFeWSZyn::MontarDadosNF(login, d);
    const Json j = Json::parse(foundation::TFuncoesJson::ObjetoParaJson(nota));
    std::vector<std::string> chaves;
    for (const auto& [k, v] : j.items()) chaves.push_back(k);
    EXPECT_EQ(chaves, (std::vector<std::string>{"cnpj", "tipoAmbiente", "tipoNFe", "tipoSincNFe", "codEmpresa", "numNF",
                                                "serie", "dataEmissao", "numeroNFSe", "chave", "xml",
                                                "xmlCancelamento"}));
    EXPECT_EQ(j["cnpj"], "12345678000190");
    EXPECT_EQ(j["tipoAmbiente"], "PRODUCAO");
    EXPECT_EQ(j["tipoNFe"], "NFC_E");
    EXPECT_EQ(j["tipoSincNFe"], "EMISSAO");
    EXPECT_EQ(j["codEmpresa"], "01");
    EXPECT_EQ(j["numNF"], "00000123");
    EXPECT_EQ(j["serie"], "10");
    EXPECT_EQ(j["dataEmissao"], "2024-03-05");
    EXPECT_TRUE(j["numeroNFSe"].is_null());
    // Backslashes and all, as signed; a line break is published as "\n"
    // (an XML reader reads CR LF as LF, so the signed document is the same).
    EXPECT_EQ(j["xml"], "<nfeProc><NFe><infAdic>C:\\ERP\\xml</infAdic>\n<x a=\"1\"/></NFe></nfeProc>");
    EXPECT_TRUE(j["xmlCancelamento"].is_null());

    struct Caso {
        TTipoNFe tipo;
        TTipoSincNFe sinc;
        TTipoAmbienteNFe ambiente;
        const char* tipoNFe;
        const char* tipoSinc;
        const char* tipoAmbiente;
    };
    for (const auto& c : std::vector<Caso>{
             {TTipoNFe::tpNFe, TTipoSincNFe::tsCANCELAMENTO, TTipoAmbienteNFe::taHOMOLOGACAO, "NF_E", "CANCELAMENTO",
              "HOMOLOGACAO"},
             {TTipoNFe::tpNFSe, TTipoSincNFe::tsEMISSAO, TTipoAmbienteNFe::taPRODUCAO, "NFS_E", "EMISSAO", "PRODUCAO"},
         }) {
        TDadosNFe o;
        o.SetTipoNFe(c.tipo);
        o.SetTipoSincNFe(c.sinc);
        o.SetTipoAmbiente(c.ambiente);
        const TDadosNF n = TThreadTransmissaoNFeWSZyn::MontarDadosNF(login, o);
        EXPECT_EQ(n.tipoNFe, c.tipoNFe);
        EXPECT_EQ(n.tipoSincNFe, c.tipoSinc);
        EXPECT_EQ(n.tipoAmbiente, c.tipoAmbiente);
        EXPECT_EQ(n.dataEmissao, "");
    }
}

}  // namespace
