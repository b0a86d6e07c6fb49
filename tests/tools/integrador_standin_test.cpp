// ctest-label: sat-mfe
// The Integrador stand-in answers a command file in the output folder as
// its scenario asks.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "tools/integrador_standin.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

const std::string kChave = "23261212345678000195650010000001231123456780";

// The buffer has four characters for each started group of three bytes, plus the NUL that
// EVP_EncodeBlock appends: 4 bytes give 4 * ((4 + 2) / 3) + 1 = 9. The returned count leaves the
// NUL out, so the text has 8 characters.
std::string Base64(const std::string& dados) {
    std::vector<unsigned char> saida(4 * ((dados.size() + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(saida.data(), reinterpret_cast<const unsigned char*>(dados.data()),
                                  static_cast<int>(dados.size()));
    return std::string(reinterpret_cast<char*>(saida.data()), n);
}

// EVP_DecodeBlock counts the padding as zero bytes: "QQ==" gives 'A' and two NULs, which the loop
// takes off. It therefore suits text only, as data ending in NUL would lose its end. Input it
// refuses gives a negative count and so an empty text.
std::string DeBase64(const std::string& texto) {
    std::vector<unsigned char> saida(texto.size());
    const int n = EVP_DecodeBlock(saida.data(), reinterpret_cast<const unsigned char*>(texto.data()),
                                  static_cast<int>(texto.size()));
    std::string r(reinterpret_cast<char*>(saida.data()), n < 0 ? 0 : n);
    while (!r.empty() && r.back() == '\0') r.pop_back();
    return r;
}

// The content goes in as markup, unescaped, so it has to be well-formed by itself.
std::string Envelope(const std::string& conteudo) {
    return "<soap:Envelope xmlns:nfe=\"http://www.portalfiscal.inf.br/nfe/wsdl/NfeAutorizacao\" "
           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfe:nfeDadosMsg>" +
           conteudo + "</nfe:nfeDadosMsg></soap:Body></soap:Envelope>";
}

// The session number stands in two places, as the command's identifier and as the numeroSessao
// parameter. Nothing is escaped here; the Base64 payloads hold no character that XML reserves.
std::string Comando(const std::string& sessao, const std::string& metodo, const std::string& dados) {
    return "<?xml version=\"1.0\"?><Integrador><Identificador><Valor>" + sessao +
           "</Valor></Identificador><Componente Nome=\"NFCE\"><Metodo Nome=\"" + metodo +
           "\"><Parametros><Parametro><Nome>numeroSessao</Nome><Valor>" + sessao +
           "</Valor></Parametro><Parametro><Nome>dados</Nome><Valor>" + dados +
           "</Valor></Parametro></Parametros></Metodo></Componente></Integrador>";
}

// A command folder and an answer folder of their own for one run. The dir member must stay
// declared first, because the two paths are built from it. The tests take a new object per case,
// so no answer of an earlier case is in the listing.
struct Troca {
    TempDir dir;
    fs::path entrada = dir / "entrada";
    fs::path saida = dir / "saida";
    Troca() {
        fs::create_directories(entrada);
        fs::create_directories(saida);
    }

    // Runs the stand-in for one command and waits for it to end.
    void Rodar(const std::string& cenario, const std::string& comando) {
        // Scenario and command are both in place before the start, since the program is run once
        // and not left watching the folder.
        WriteFile(dir / "cenario.txt", cenario);
        WriteFile(entrada / "ComandoMFe.xml", comando);
        testtools::IntegradorStandin standin(entrada, saida, dir / "cenario.txt", true);
        ASSERT_TRUE(standin.Iniciado());
        EXPECT_EQ(standin.Aguardar(), 0) << "the stand-in did not end";
    }

    // Sorted because a directory is listed in no fixed order and a test compares the whole list.
    std::vector<std::string> Arquivos() const {
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(saida)) nomes.push_back(e.path().filename().string());
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }

    // The "|" answer carried by the answer document of a session.
    std::string Retorno(const std::string& sessao) const {
        // A missing or broken file fails the check but does not stop the test; pugixml's empty
        // nodes then give an empty text.
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_file((saida / (sessao + "-resposta.xml")).c_str()));
        EXPECT_EQ(std::string(doc.child("Integrador").child("Identificador").child("Valor").text().as_string()),
                  sessao);
        return doc.child("Integrador").child("Resposta").child("retorno").text().as_string();
    }
};

// Empty fields in the middle are kept and one after the last bar is not: "a||b" gives three
// fields, "a|b|" gives two.
std::vector<std::string> Campos(const std::string& retorno) {
    std::vector<std::string> campos;
    std::stringstream in(retorno);
    for (std::string c; std::getline(in, c, '|');) campos.push_back(c);
    return campos;
}

TEST(IntegradorStandin, AnswersTheBatchAsTheScenarioDecides) {
    const struct {
        const char* cenario;
        const char* loteCStat;
        const char* protCStat;  // "" without protocol
    } casos[] = {
        {"", "104", "100"},
        {"* rejeita 539", "104", "539"},
        {"NfeAutorizacaoLote12 processando", "105", ""},
        {"HNfeAutorizacaoLote12 rejeita 999\n* autoriza", "104", "100"},
    };
    // A note refused with 539 still sits in a processed batch, 104, while 105 carries no protocol
    // at all. In the last case the first rule names a method other than the one called, so the
    // second rule decides.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cenario);
        Troca t;
        const std::string nfe = "<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFe Id=\"NFe" + kChave +
                                "\"/></NFe></enviNFe>";
        t.Rodar(c.cenario, Comando("4711", "NfeAutorizacaoLote12", Base64(Envelope(nfe))));
        EXPECT_FALSE(fs::exists(t.entrada / "ComandoMFe.xml"));
        const auto campos = Campos(t.Retorno("4711"));
        ASSERT_GE(campos.size(), 5u);
        EXPECT_EQ(campos[0], "4711");
        EXPECT_EQ(campos[1], "06000");
        pugi::xml_document sefaz;
        ASSERT_TRUE(sefaz.load_string(DeBase64(campos[4]).c_str()));
        // pugixml does not resolve namespaces, so the prefix is part of the name looked for.
        pugi::xml_node ret =
            sefaz.child("soap:Envelope").child("soap:Body").child("nfeAutorizacaoLoteResult").child("retEnviNFe");
        EXPECT_EQ(std::string(ret.child("cStat").text().as_string()), c.loteCStat);
        // An absent protNFe reads as an empty text, which is how the table writes "no protocol".
        EXPECT_EQ(std::string(ret.child("protNFe").child("infProt").child("cStat").text().as_string()), c.protCStat);
        if (*c.protCStat) {
            EXPECT_EQ(std::string(ret.child("protNFe").child("infProt").child("chNFe").text().as_string()), kChave);
        }
    }
}

TEST(IntegradorStandin, CancellationsFailuresAndStrayFiles) {
    const std::string evento = "<envEvento><evento><infEvento Id=\"ID110111" + kChave + "01\"/></evento></envEvento>";
    {
        Troca t;
        t.Rodar("", Comando("12", "RecepcaoEvento", Base64(Envelope(evento))));
        EXPECT_EQ(Campos(t.Retorno("12"))[1], "07000");
    }
    {
        Troca t;  // the MFE refuses
        t.Rodar("* codigo 06001 Erro no MFE", Comando("13", "NfeAutorizacaoLote12", Base64(Envelope(evento))));
        EXPECT_EQ(Campos(t.Retorno("13"))[1], "06001");
    }
    {
        Troca t;  // a payload that is not XML
        t.Rodar("", Comando("14", "NfeAutorizacaoLote12", Base64("isto não é XML")));
        EXPECT_EQ(Campos(t.Retorno("14"))[1], "06001");
    }
    {
        Troca t;  // an unreadable file and another session's answer land first
        t.Rodar("* lixo\n* outra-sessao", Comando("15", "NfeAutorizacaoLote12", Base64(Envelope(evento))));
        // The list must match exactly, so one more file would fail too. 16-resposta.xml is the
        // foreign answer, under the number after this session's.
        EXPECT_EQ(t.Arquivos(), (std::vector<std::string>{"15-resposta.xml", "16-resposta.xml", "lixo.xml"}));
        pugi::xml_document lixo;
        EXPECT_FALSE(lixo.load_file((t.saida / "lixo.xml").c_str()));
    }
    {
        Troca t;
        t.Rodar("* sem-resposta", Comando("17", "NfeAutorizacaoLote12", Base64(Envelope(evento))));
        // Rodar has waited for the program to end, so an empty folder means no answer rather than
        // one still to come.
        EXPECT_TRUE(t.Arquivos().empty());
    }
}

}  // namespace
