// ctest-label: erp
#include "foundation/ui/lista_mensagens.h"

#include <gtest/gtest.h>

#include "foundation/logging/logs.h"
#include "support/temp_dir.h"

using namespace foundation;

namespace {

// Checks the list that gathers messages and later shows, exports or logs them in one go. Rows
// enter through AdicionarMensagemLista, which drops repeats; PrepararExibicao then decides title
// and visible columns, and both the window and the export work from that result. The list is a
// single shared instance, so the fixture empties it around each test. This window replaces the
// real one: it keeps each display request and counts the rows during the call, because the list is
// emptied once the window closes. Its return value of 1 tells a shown list from the 0 of one not
// shown.
class JanelaGravada : public JanelaListaMensagens {
public:
    int Exibir(TListaMensagens& lista, const TExibicaoLista& exibicao) override {
        exibicoes.push_back(exibicao);
        linhasVistas = lista.Quantidade();
        return 1;
    }
    std::vector<TExibicaoLista> exibicoes;
    int linhasVistas = 0;
};

class ListaMensagensTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLogsForTests();
        LimparListaMensagens();
        // The setting lives in the shared list, so it is put back explicitly before and after each
        // test.
        lista().SetNaoExibirInformacoes(false);
        janela_ = std::make_shared<JanelaGravada>();
        // The test keeps a share of the window as well, so it can read what was recorded after the
        // list is gone.
        RegistrarJanelaListaMensagens(janela_);
    }
    void TearDown() override {
        // Unregisters the fake, so a later test does not show its list in this one's window.
        RegistrarJanelaListaMensagens(nullptr);
        LimparListaMensagens();
        lista().SetNaoExibirInformacoes(false);
        ResetLogsForTests();
    }
    static TListaMensagens& lista() { return TListaMensagens::getInstancia(); }

    testsupport::ProgramFolderGuard pasta_;
    std::shared_ptr<JanelaGravada> janela_;
};

TEST_F(ListaMensagensTest, SameCodeAndMessageIsListedOnce) {
    // Differs from the other long text only after character 100. Messages are cut to 100
    // characters, so the two become equal and the second is dropped as a repeat.
    const std::string longa = std::string(100, 'x') + " fim A";
    AdicionarMensagemLista("000001", "ARROZ", "Sem código de benefício", "", tmlAlerta, "");
    AdicionarMensagemLista("000001", "ARROZ", "Sem código de benefício", "outro detalhe", tmlErro, "");
    AdicionarMensagemLista("000002", "FEIJAO", "Sem código de benefício", "", tmlAlerta, "");
    AdicionarMensagemLista("000001", "ARROZ", "Outra mensagem", "", tmlAlerta, "");
    AdicionarMensagemLista("000003", "SAL", longa, "", tmlInformacao, "");
    AdicionarMensagemLista("000003", "SAL", std::string(100, 'x') + " fim B", "", tmlInformacao, "");
    // Six calls leave four rows: the second repeats code and message despite another detail and
    // type, and the sixth repeats the fifth after cutting. The third has another code and the
    // fourth another message, so both stay.
    ASSERT_EQ(QuantidadeMensagensLista(), 4);
    const auto m = lista().Mensagens();
    EXPECT_EQ(m[0].MensagemDetalhe, "");  // the first one stays
    EXPECT_EQ(m[0].CodDesc, "000001 - ARROZ");
    EXPECT_EQ(m[3].Mensagem, std::string(100, 'x'));

    // Characters, not bytes: accents count one each.
    LimparListaMensagens();
    // 101 characters, but 103 bytes in UTF-8. The cut must keep the whole "ç" as character 100;
    // cutting at 100 bytes would split it.
    const std::string acentos(std::string(99, 'a') + "çã");
    AdicionarMensagemLista("1", "D", acentos, "", tmlAlerta, "");
    EXPECT_EQ(lista().Mensagens()[0].Mensagem, std::string(99, 'a') + "ç");

    // Codes are kept whole: two long codes that differ only at the end stay apart.
    LimparListaMensagens();
    // Makes codes of 42 characters that differ only in the last one. The third call repeats the
    // first, so two rows remain.
    const std::string prefixo(40, '7');
    AdicionarMensagemLista(prefixo + "01", "CAFE", "Sem GTIN", "", tmlAlerta, "");
    AdicionarMensagemLista(prefixo + "02", "CHA", "Sem GTIN", "", tmlAlerta, "");
    AdicionarMensagemLista(prefixo + "01", "CAFE", "Sem GTIN", "", tmlAlerta, "");
    ASSERT_EQ(QuantidadeMensagensLista(), 2);
    EXPECT_EQ(lista().Mensagens()[0].Codigo, prefixo + "01");
    EXPECT_EQ(lista().Mensagens()[1].CodDesc, prefixo + "02 - CHA");
}

TEST_F(ListaMensagensTest, NotShowingInformationAgain) {
    // While the box is ticked, information is refused on entry, but alerts still get in.
    lista().SetNaoExibirInformacoes(true);
    AdicionarMensagemLista("000001", "ARROZ", "Informação", "", tmlInformacao, "");
    EXPECT_EQ(QuantidadeMensagensLista(), 0);
    AdicionarMensagemLista("000001", "ARROZ", "Alerta", "", tmlAlerta, "");
    EXPECT_EQ(QuantidadeMensagensLista(), 1);

    // A list of information only is not shown while the box is ticked.
    LimparListaMensagens();
    // The box is unticked just long enough to let the row in, so what follows tests the check made
    // when showing, not the one made when adding.
    lista().SetNaoExibirInformacoes(false);
    AdicionarMensagemLista("000001", "ARROZ", "Informação", "", tmlInformacao, "");
    lista().SetNaoExibirInformacoes(true);
    EXPECT_EQ(ExibirListaMensagens(false, "", true, false), 0);
    EXPECT_TRUE(janela_->exibicoes.empty());

    lista().SetNaoExibirInformacoes(false);
    // The row survived the refused display: unticking the box is enough to show it.
    EXPECT_EQ(ExibirListaMensagens(false, "", true, false), 1);
    EXPECT_EQ(janela_->exibicoes.size(), 1u);
    EXPECT_EQ(janela_->linhasVistas, 1);
    EXPECT_EQ(QuantidadeMensagensLista(), 0);  // closing the window empties the list

    EXPECT_EQ(ExibirListaMensagens(false, "", true, false), 0);  // an empty list shows nothing
    EXPECT_EQ(janela_->exibicoes.size(), 1u);
}

TEST_F(ListaMensagensTest, ModesDecideTitleAndColumns) {
    AdicionarMensagemLista("000001", "ARROZ", "Alerta", "", tmlAlerta, "");
    // The first four values are inputs, the others what must come out. An empty title falls back
    // to a default that depends on the mode, and the grade column needs at least one row with a
    // grade. The "do not show" box appears only outside list mode and when it is not asked to be
    // hidden.
    struct {
        bool modoLista;
        const char* titulo;
        bool ocultar;
        bool comGrade;
        const char* tituloEsperado;
        bool grade, mensagem, detalhes, painel, naoExibir;
    } casos[] = {
        {true, "", false, false, "Lista", false, false, false, false, false},
        {true, "Itens com Código de Benefício", false, true, "Itens com Código de Benefício", true, false, false,
         false, false},
        {false, "", false, false, "Lista de Inconsistências", false, true, true, true, true},
        {false, "", true, true, "Lista de Inconsistências", true, true, true, true, false},
    };
    for (const auto& c : casos) {
        LimparListaMensagens();
        AdicionarMensagemLista("000001", "ARROZ", "Alerta", "", tmlAlerta, c.comGrade ? "AZUL" : "");
        // Has no grade, so rows 2 and 4 show that one graded row is enough for the column.
        AdicionarMensagemLista("000002", "FEIJAO", "Alerta", "", tmlAlerta, "");
        auto e = lista().PrepararExibicao(c.modoLista, c.titulo, true, c.ocultar);
        ASSERT_TRUE(e.has_value());
        SCOPED_TRACE(c.tituloEsperado);
        EXPECT_EQ(e->Titulo, c.tituloEsperado);
        EXPECT_EQ(e->GradeVisivel, c.grade);
        EXPECT_EQ(e->MensagemVisivel, c.mensagem);
        EXPECT_EQ(e->DetalhesVisivel, c.detalhes);
        EXPECT_EQ(e->PainelInferiorVisivel, c.painel);
        EXPECT_EQ(e->NaoExibirVisivel, c.naoExibir);
        EXPECT_FALSE(e->PicklistVisivel);
        EXPECT_TRUE(e->Modal);
    }
}

TEST_F(ListaMensagensTest, ExportWritesTheVisibleColumnsInGridOrder) {
    // 66 characters, so the export has to cut it to the 50 of its column.
    const std::string descricaoLonga = "CAMISETA BASICA DE ALGODAO PENTEADO COM GOLA REDONDA E MANGA CURTA";
    AdicionarMensagemLista("000005", descricaoLonga, "Sem código de benefício", "", tmlAlerta, "M");
    AdicionarMensagemLista("0000000000123", "ARROZ", "Código longo", "", tmlErro, "");
    auto e = lista().PrepararExibicao(false, "", true, false);
    ASSERT_TRUE(e.has_value());

    const auto linhas = lista().LinhasExportacao(*e);
    // Title, blank line, column headings and the two rows.
    ASSERT_EQ(linhas.size(), 5u);
    EXPECT_EQ(linhas[0], "Lista de Inconsistências");
    EXPECT_EQ(linhas[1], "");
    // The code column is as wide as the longest code (13), the description 50, the grade 60.
    const std::string cabecalho = "Código        " + std::string("Descrição") + std::string(41, ' ') + " " +
                                  "Grade" + std::string(55, ' ') + " " + "Informação/Alerta/Erro" +
                                  std::string(78, ' ') + " ";
    // Each heading is padded to its column width plus one separating blank: "Código" takes 6 + 7 +
    // 1 = 14 characters, and the message heading 22 + 78 = 100 and one more.
    EXPECT_EQ(linhas[2], cabecalho);
    // Unlike its heading, the message in a row is not padded to 100; only the one blank follows
    // it.
    EXPECT_EQ(linhas[3], "000005        " + descricaoLonga.substr(0, 50) + " " + "M" + std::string(59, ' ') + " " +
                             "Sem código de benefício ");
    EXPECT_EQ(linhas[4].substr(0, 14), "0000000000123 ");

    testsupport::TempDir pasta;
    const std::string arquivo = (pasta / "lista.txt").string();
    const TResultadoExportacao r = lista().Exportar(arquivo, *e);
    EXPECT_TRUE(r.sucesso);
    EXPECT_EQ(r.mensagem, "Dados exportados com sucesso. Arquivo disponível em: " + arquivo);
    EXPECT_EQ(testsupport::ReadFile(arquivo),
              linhas[0] + "\r\n" + linhas[1] + "\r\n" + linhas[2] + "\r\n" + linhas[3] + "\r\n" + linhas[4] + "\r\n");

    // The folder does not exist, so the file cannot be created. The failure comes back in the
    // result instead of as an exception, and only the start of the text is compared because the
    // reason after it varies.
    const TResultadoExportacao falha = lista().Exportar((pasta / "sem-pasta" / "x.txt").string(), *e);
    EXPECT_FALSE(falha.sucesso);
    EXPECT_EQ(falha.mensagem.rfind("Não foi possível exportar os dados. Motivo: ", 0), 0u);

    // List mode: code and description, and the grade only when some row has one.
    auto modoLista = lista().PrepararExibicao(true, "", true, false);
    EXPECT_EQ(lista().LinhasExportacao(*modoLista)[2],
              "Código        " + std::string("Descrição") + std::string(41, ' ') + " " + "Grade" +
                  std::string(55, ' ') + " ");

    // The file can be written and the prepared display is still at hand; the refusal comes from
    // the list being empty at this moment.
    LimparListaMensagens();
    const TResultadoExportacao vazia = lista().Exportar(arquivo, *e);
    EXPECT_FALSE(vazia.sucesso);
    EXPECT_EQ(vazia.mensagem, "Não há dados para exportar.");
}

TEST_F(ListaMensagensTest, SortAndSelectedActions) {
    AdicionarMensagemLista("B", "SEGUNDO", "m", "", tmlAlerta, "");
    AdicionarMensagemLista("A", "PRIMEIRO", "m", "", tmlAlerta, "");
    lista().Ordenar(ColunaLista::Codigo);
    EXPECT_EQ(lista().Mensagens()[0].Codigo, "A");
    // Row numbers follow the current order: after sorting, row 1 is "B", although it was added
    // first.
    lista().DefinirPicklist(1, "Excluir");
    lista().ColetarAcoesSelecionadas();
    // Emptied on purpose before reading: the collected actions must not depend on the rows still
    // being there.
    LimparListaMensagens();
    const auto acoes = GetAcoesSelecionadas();
    ASSERT_EQ(acoes.size(), 2u);
    // A row without a choice is collected too, with an empty action. Each pair holds the action
    // first and the code second.
    EXPECT_EQ(acoes[0], std::make_pair(std::string(""), std::string("A")));
    EXPECT_EQ(acoes[1], std::make_pair(std::string("Excluir"), std::string("B")));
}

TEST_F(ListaMensagensTest, WithoutAWindowTheListIsLoggedAndEmptied) {
    RegistrarJanelaListaMensagens(nullptr);
    AdicionarMensagemLista("000001", "ARROZ", "Sem código de benefício", "", tmlErro, "");
    // Returns 0 just as for an empty list, yet the rows are used up: they go to the log and the
    // list is emptied.
    EXPECT_EQ(ExibirListaMensagens(false, "", true, false), 0);
    EXPECT_EQ(QuantidadeMensagensLista(), 0);
    const std::string log = testsupport::ReadFile(GetLogArquivo().NomeArquivo());
    EXPECT_NE(log.find("Lista de Inconsistências: Erro 000001 - ARROZ: Sem código de benefício"), std::string::npos)
        << log;
}

}  // namespace
