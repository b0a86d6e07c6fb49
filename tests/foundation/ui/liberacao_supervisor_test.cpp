// ctest-label: cancellation
#include "foundation/ui/liberacao_supervisor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

#include "foundation/pdv/configuracao_pdv.h"
#include "foundation/pdv/servico_dados_pdv.h"
#include "foundation/ui/recording_user_interface.h"
#include "foundation/util/criptografia.h"
#include "foundation/util/texto.h"

using namespace foundation;
using namespace foundation::ui;
using Pagina = TLiberacaoSupervisor::Pagina;
using Campo = TLiberacaoSupervisor::Campo;

namespace {

// Checks the supervisor release dialog without a window: its rules object is shown, filled in and
// confirmed through plain calls. It has two pages, one comparing a configured password, the other
// looking up a manager and checking password, role and discount limit. The fakes supply the
// configuration and the users through the global point-of-sale registrations, and a recording
// interface collects the alerts. Each test follows the order of a real use: show the dialog,
// choose the page, type, confirm, then look at the modal result, the focus and the authorisation
// record.
class ConfiguracaoFalsa : public pdv::TConfiguracaoPDV {
public:
    explicit ConfiguracaoFalsa(std::string senha) : senha_(std::move(senha)) {}
    std::string CaminhoBanco() const override { return {}; }
    std::string UsuarioBanco() const override { return {}; }
    std::string SenhaBanco() const override { return {}; }
    bool LogHabilitado() const override { return false; }
    std::string SenhaLiberacao() const override { return senha_; }

private:
    std::string senha_;
};

// One user as the fake service stores it. The password is the coded text, not what is typed, and
// the default is a manager who may give no discount.
struct Usuario {
    std::string senhaArmazenada;
    bool gerente = true;
    double percMaxDesconto = 0;
};

class UsuarioFalso : public pdv::TUsuarioPDV {
public:
    // Takes its own copy, so the returned user does not depend on the service's map entry.
    explicit UsuarioFalso(Usuario u) : u_(std::move(u)) {}
    std::string GetUsuarioSenha() const override { return u_.senhaArmazenada; }
    bool GetUsuarioGerente() const override { return u_.gerente; }
    double GetUsuarioPercMaxDesconto() const override { return u_.percMaxDesconto; }

private:
    Usuario u_;
};

class ServicoFalso : public pdv::TServicoDadosPDV {
public:
    std::map<std::string, Usuario> usuarios;
    std::vector<std::string> buscas;
    std::unique_ptr<pdv::TUsuarioPDV> BuscarUsuario(const std::string& nome) override {
        // Recorded before the search, so names that are not found are kept as well. The search is
        // exact: a name with blanks around it would miss, which is what makes trimming visible.
        buscas.push_back(nome);
        auto it = usuarios.find(nome);
        if (it == usuarios.end()) return nullptr;
        return std::make_unique<UsuarioFalso>(it->second);
    }
};

// Registers the point-of-sale objects for one test and removes them after.
class LiberacaoTest : public testing::Test {
protected:
    void SetUp() override {
        servico_ = std::make_shared<ServicoFalso>();
        servico_->usuarios["GERENTE"] = {CodificarTexto("4321"), true, 10.0};
        // Has the right password and a generous discount limit, so only the missing manager role
        // can refuse this user.
        servico_->usuarios["CAIXA"] = {CodificarTexto("1111"), false, 50.0};
        // Stored with blanks after the password (a longer code).
        servico_->usuarios["FISCAL"] = {CodificarTexto("77", 12), true, 0.0};
        // A stored text that is not a code at all.
        servico_->usuarios["ESTRAGADO"] = {"12A45X", true, 100.0};
        pdv::SetConfiguracaoPDV(std::make_shared<ConfiguracaoFalsa>("Chefe9"));
        pdv::SetServicoDadosPDV(servico_);
    }
    void TearDown() override {
        // The registrations are global; leaving them would let the next test see this test's
        // objects.
        pdv::SetConfiguracaoPDV(nullptr);
        pdv::SetServicoDadosPDV(nullptr);
    }

    // Returns the alert texts and checks on the way that each box was an alert with a single Ok
    // button. It uses EXPECT because the fatal ASSERT macros cannot be used in a function that
    // returns a value.
    std::vector<std::string> Mensagens() const {
        std::vector<std::string> textos;
        for (const auto& c : ui_->Chamadas()) {
            EXPECT_EQ(c.tipoMensagem, TipoMensagem::Alerta) << c.texto;
            EXPECT_EQ(c.botoes, BotoesMensagem::Ok) << c.texto;
            textos.push_back(c.texto);
        }
        return textos;
    }

    ScopedRecordingUserInterface ui_;
    std::shared_ptr<ServicoFalso> servico_;
};

}  // namespace

// The release page, with and without the point-of-sale configuration.
TEST_F(LiberacaoTest, ReleasePageRules) {
    // Letter case does not matter: "CHEFE9" and "chefe9" both match the configured "Chefe9", while
    // "CHEFE" lacks the last character and fails. The filler never releases, even when it equals
    // the configured password, since it means that nothing was typed. Without a configuration no
    // text releases, not even an empty one.
    struct {
        const char* nome;
        std::optional<std::string> senhaConfigurada;  // nullopt: no configuration
        std::optional<std::string> digitada;          // nullopt: the filler left as it is
        bool libera;
    } casos[] = {
        {"same text", "Chefe9", "CHEFE9", true},
        {"configured password compared in upper case", "Chefe9", "chefe9", true},
        {"other text", "Chefe9", "CHEFE", false},
        {"nothing typed over the filler", "Chefe9", std::nullopt, false},
        {"filler refused even if configured as the password", TLiberacaoSupervisor::kPreenchimento, std::nullopt,
         false},
        {"no point-of-sale configuration", std::nullopt, "CHEFE9", false},
        {"no configuration, empty box", std::nullopt, "", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The interface lives for the whole test, so alerts of the previous row would otherwise be
        // counted in this one.
        ui_->Limpar();
        // Replaces the configuration registered in SetUp; rows without a password register none at
        // all.
        pdv::SetConfiguracaoPDV(c.senhaConfigurada ? std::make_shared<ConfiguracaoFalsa>(*c.senhaConfigurada)
                                                   : nullptr);
        // The rules get a pointer to this record. Declared before them, it is destroyed after
        // them.
        TAutorizacao autorizacao;
        TLiberacaoSupervisor regras;
        regras.SetAutorizacao(&autorizacao);
        regras.AoMostrar();
        EXPECT_EQ(regras.SenhaLiberacao(), TLiberacaoSupervisor::kPreenchimento);
        EXPECT_EQ(Length(regras.SenhaLiberacao()), 10);
        if (c.digitada) regras.SetSenhaLiberacao(*c.digitada);
        regras.ConfirmarLiberacao();
        if (c.libera) {
            EXPECT_EQ(regras.ModalResult(), TLiberacaoSupervisor::kOk);
            EXPECT_EQ(autorizacao.TipoLiberacao, "Senha Liberacao");
            // This page knows no user, so an accepted release records only its type.
            EXPECT_EQ(autorizacao.Usuario, "");
            EXPECT_TRUE(Mensagens().empty());
        } else {
            // A refusal leaves the dialog open for another try: no result, an untouched record and
            // the focus back on the box.
            EXPECT_EQ(regras.ModalResult(), TLiberacaoSupervisor::kSemResultado);
            EXPECT_EQ(autorizacao.TipoLiberacao, "");
            EXPECT_EQ(Mensagens(), std::vector<std::string>{"Senha Incorreta!"});
            EXPECT_EQ(regras.Foco(), Campo::SenhaLiberacao);
        }
    }
}

// The manager page: each refusal with its message and focus, and the
// accepted logins.
TEST_F(LiberacaoTest, ManagerPageRules) {
    // The limit itself is allowed: 10.0 against GERENTE's 10.0 passes and 10.5 is refused.
    // FISCAL's limit is zero, so no discount passes but 0.01 does not. For ESTRAGADO even the
    // exact stored text is refused, because what is stored must be a valid code and not the
    // password itself. A name that is not found is refused silently, with only the focus showing
    // where to correct it.
    struct {
        const char* nome;
        const char* usuario;
        const char* senha;
        double desconto;
        const char* mensagem;  // nullptr: none
        Campo foco;
        bool libera;
    } casos[] = {
        {"manager within the discount", "GERENTE", "4321", 10.0, nullptr, Campo::Usuario, true},
        {"typed with blanks around", "  GERENTE ", " 4321 ", 0, nullptr, Campo::Usuario, true},
        {"stored password padded with blanks", "FISCAL", "77", 0, nullptr, Campo::Usuario, true},
        {"no discount attached: limit not checked", "FISCAL", "77", 0, nullptr, Campo::Usuario, true},
        {"empty user", "   ", "4321", 0, "Informe o usuário!", Campo::Usuario, false},
        {"empty password", "GERENTE", "  ", 0, "Informe a senha!", Campo::SenhaAlcada, false},
        {"both empty: the user first", "", "", 0, "Informe o usuário!", Campo::Usuario, false},
        {"unknown user: no message", "NINGUEM", "4321", 0, nullptr, Campo::Usuario, false},
        {"wrong password", "GERENTE", "1234", 0, "Senha inválida!", Campo::SenhaAlcada, false},
        {"stored password that is no code", "ESTRAGADO", "12A45X", 0, "Senha inválida!", Campo::SenhaAlcada, false},
        {"not a manager", "CAIXA", "1111", 0, "Este usuário não está cadastrado como gerente!", Campo::Usuario,
         false},
        {"discount above the manager's maximum", "GERENTE", "4321", 10.5,
         "O percentual de total de descontos é maior que o percentual máximo de descontos do usuário!",
         Campo::Usuario, false},
        {"a manager with no discount allowed", "FISCAL", "77", 0.01,
         "O percentual de total de descontos é maior que o percentual máximo de descontos do usuário!",
         Campo::Usuario, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ui_->Limpar();
        TAutorizacao autorizacao;
        TLiberacaoSupervisor regras;
        regras.SetAutorizacao(&autorizacao);
        regras.SetPercentualDesconto(c.desconto);
        regras.AoMostrar();
        // Must come before typing: showing the manager page clears its boxes, and its Ok works
        // only while that page is shown.
        regras.MostrarAlcada();
        regras.SetUsuario(c.usuario);
        regras.SetSenhaAlcada(c.senha);
        regras.ConfirmarAlcada();
        auto mensagens = Mensagens();
        // No message is expected both for an accepted login and for an unknown user; the modal
        // result below tells them apart.
        if (c.mensagem) EXPECT_EQ(mensagens, std::vector<std::string>{c.mensagem});
        else EXPECT_TRUE(mensagens.empty());
        if (c.libera) {
            EXPECT_EQ(regras.ModalResult(), TLiberacaoSupervisor::kOk);
            // The record must hold the trimmed name: "  GERENTE " is stored as "GERENTE".
            const std::string nome = Trim(c.usuario);
            EXPECT_EQ(autorizacao.TipoLiberacao, "Senha Alcada");
            EXPECT_EQ(autorizacao.Usuario, nome);
            EXPECT_EQ(autorizacao.UsuarioLiberacao, nome);
        } else {
            EXPECT_EQ(regras.ModalResult(), TLiberacaoSupervisor::kSemResultado);
            // A refused login stays on the manager page instead of falling back to the release
            // page.
            EXPECT_EQ(regras.PaginaAtual(), Pagina::Alcada);
            EXPECT_EQ(regras.Foco(), c.foco);
            EXPECT_EQ(autorizacao.TipoLiberacao, "");
        }
    }
    // The look-up always gets the trimmed name.
    for (const auto& nome : servico_->buscas) EXPECT_EQ(nome, Trim(nome));
}

TEST_F(LiberacaoTest, WithoutDataServiceNoManagerIsFound) {
    // Undoes part of SetUp. The login below is valid with the service, so its absence alone causes
    // the refusal.
    pdv::SetServicoDadosPDV(nullptr);
    TAutorizacao autorizacao;
    TLiberacaoSupervisor regras;
    regras.SetAutorizacao(&autorizacao);
    regras.AoMostrar();
    regras.MostrarAlcada();
    regras.SetUsuario("GERENTE");
    regras.SetSenhaAlcada("4321");
    regras.ConfirmarAlcada();
    EXPECT_EQ(regras.ModalResult(), TLiberacaoSupervisor::kSemResultado);
    EXPECT_EQ(regras.Foco(), Campo::Usuario);
    EXPECT_EQ(autorizacao.TipoLiberacao, "");
}

// Without an authorisation record the dialog still releases.
TEST_F(LiberacaoTest, ReleasesWithoutARecord) {
    // No record is attached here; the rules must cope with that when they would otherwise fill it
    // in.
    TLiberacaoSupervisor regras;
    regras.AoMostrar();
    regras.MostrarAlcada();
    regras.SetUsuario("GERENTE");
    regras.SetSenhaAlcada("4321");
    regras.ConfirmarAlcada();
    EXPECT_EQ(regras.ModalResult(), TLiberacaoSupervisor::kOk);
}

// Moving between the pages, and which buttons act on which page.
TEST_F(LiberacaoTest, PagesEscAndCancel) {
    TLiberacaoSupervisor regras;
    regras.AoMostrar();
    regras.SetSenhaLiberacao("XX");
    regras.MostrarAlcada();
    EXPECT_EQ(regras.PaginaAtual(), Pagina::Alcada);
    EXPECT_EQ(regras.Foco(), Campo::Usuario);
    EXPECT_EQ(regras.Usuario(), "");
    EXPECT_EQ(regras.SenhaAlcada(), "");

    // The release page's buttons do nothing while the manager page is shown.
    regras.SetSenhaLiberacao("CHEFE9");
    // The right password is in the box, so only the page being shown can stop the release. Cancel
    // is ignored in the same way.
    regras.ConfirmarLiberacao();
    regras.Cancelar();
    EXPECT_EQ(regras.ModalResult(), TLiberacaoSupervisor::kSemResultado);

    // Esc on the manager page goes back without closing.
    regras.Esc();
    EXPECT_EQ(regras.PaginaAtual(), Pagina::Liberacao);
    EXPECT_EQ(regras.Foco(), Campo::SenhaLiberacao);
    EXPECT_EQ(regras.ModalResult(), TLiberacaoSupervisor::kSemResultado);

    // The manager page's Ok does nothing on the release page.
    regras.SetUsuario("GERENTE");
    regras.SetSenhaAlcada("4321");
    // Again a login that would succeed on its own page, so the missing result comes from the page
    // check.
    regras.ConfirmarAlcada();
    EXPECT_EQ(regras.ModalResult(), TLiberacaoSupervisor::kSemResultado);

    // The boxes of the manager page are cleared each time it is shown.
    regras.MostrarAlcada();
    // "GERENTE", typed just before, must be gone when the page opens.
    EXPECT_EQ(regras.Usuario(), "");
    regras.Voltar();
    EXPECT_EQ(regras.PaginaAtual(), Pagina::Liberacao);

    // Esc on the release page cancels and puts the filler back.
    regras.SetSenhaLiberacao("ABC");
    regras.Esc();
    EXPECT_EQ(regras.ModalResult(), TLiberacaoSupervisor::kCancelar);
    EXPECT_EQ(regras.SenhaLiberacao(), TLiberacaoSupervisor::kPreenchimento);
    // Changing pages, ignored buttons and cancelling must not raise a message.
    EXPECT_TRUE(ui_->Chamadas().empty());
}
