// The other documents of a checkout printed by the NFC-e device: the
// non-fiscal coupon, the cash slips, the TEF receipts, the exchange
// documents, and the cash drawer.
#include <algorithm>
#include <optional>

#include "devices/base/contexto_pdv.h"
#include "devices/danfe/dm_danfe.h"
#include "devices/danfe/preparacao_danfe.h"
#include "devices/danfe/report/impressao_relatorio.h"
#include "devices/nfce/controle_nfce.h"
#include "devices/printers/bematech_nao_fiscal.h"
#include "devices/printers/cis_nao_fiscal.h"
#include "devices/printers/daruma_nao_fiscal.h"
#include "devices/relatorios/dm_relatorios_nfce.h"
#include "devices/relatorios/impressao_direta_dm.h"
#include "foundation/logging/logs.h"
#include "foundation/util/date_format.h"
#include "foundation/util/decimal_format.h"
#include "foundation/util/funcoes_quorvix.h"
#include "foundation/util/texto.h"

namespace devices {

namespace {

constexpr const char* kRemetente = "TControleNFCe";

// These are point-of-sale operations; the monitor never sets the objects
// they read, so a call without them is refused instead of failing halfway.
bool ContextoPresente(const char* operacao, std::initializer_list<bool> presentes) {
    // Callers list the objects they are going to dereference, as "pointer != nullptr". The log
    // names the operation, not which of the objects was absent.
    if (std::all_of(presentes.begin(), presentes.end(), [](bool p) { return p; })) return true;
    foundation::GetLogArquivo().Erro(kRemetente, std::string(operacao) +
                                                     ": contexto do PDV ausente, nada foi impresso.");
    return false;
}

// An absent configuration gives nullopt instead of a failure, so the caller need not test the
// pointer first.
std::optional<danfe::ConfiguracaoImpressaoDanfe> ConfiguracaoRelatorio(const std::shared_ptr<TConfigPDV>& pdv) {
    if (!pdv) return std::nullopt;
    danfe::ConfiguracaoImpressaoDanfe c;
    c.impressora = pdv->NomeImpressora;
    c.margemEsquerda = pdv->MargemEsquerda;
    c.margemDireita = pdv->MargemDireita;
    c.margemSuperior = pdv->MargemSuperior;
    c.impressoraLaser = pdv->ImpressoraLaser;
    return c;
}

// Prepares and prints the report without a dialog on its printer; false
// when no printing is registered or the printer refused it.
bool ImprimirSemDialogo(relatorio::TRelatorio& rel) {
    const auto impressao = relatorio::ImpressaoRelatorio();
    return impressao && impressao->Imprimir(rel, rel.Impressora);
}

// The margins of the configuration, then print.
bool ImprimirRelatorio(relatorio::TRelatorio& rel, const std::shared_ptr<TConfigPDV>& pdv) {
    danfe::DefinirMargensRelatorio(rel, ConfiguracaoRelatorio(pdv));
    return ImprimirSemDialogo(rel);
}

std::string EnderecoFilial(const TFilialPDV& filial) {
    return filial.Endereco + ", " + filial.Numero + " - " + filial.Bairro;
}

// The money text of a value: adjusted to the settings' decimals, then shown with two.
std::string Dinheiro(const TControleNFCe& nfce, double valor) {
    // AjustarDecimais returns text, which is read back as a number in the Brazilian format, so
    // "10,50" becomes 10.5, and is then formatted with two decimals. If the text cannot be read,
    // the unadjusted value is shown instead.
    const std::string ajustado = nfce.AjustarDecimais(valor);
    return nfce.FormatarValor(2, foundation::TryStrToFloat(ajustado, foundation::kFormatoBrasil).value_or(valor));
}

// A new family needs a prefix in Familia and a case in AbrirGaveta.
enum class FamiliaImpressora { Nenhuma, Bematech, CIS, Daruma };

// rfind with position 0 can match only at the start, so this is a prefix test, and letter case
// counts: "CIS1" is CIS, while "cis1" and "X CIS" are Nenhuma.
FamiliaImpressora Familia(const std::string& modelo) {
    if (modelo.rfind("MP", 0) == 0) return FamiliaImpressora::Bematech;
    if (modelo.rfind("CIS", 0) == 0) return FamiliaImpressora::CIS;
    if (modelo.rfind("DARUMA", 0) == 0) return FamiliaImpressora::Daruma;
    return FamiliaImpressora::Nenhuma;
}

}  // namespace

// Writes one row between Inserir and Gravar and then prints the report. The report belongs to the
// local relatorios object, so it must be printed before this method returns.
bool TControleNFCe::ImprimirCupomNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor) {
    const auto pdv = ConfigPDV();
    const auto filial = FilialPDV();
    const auto dm = DmPDV();
    // pdv is left out of the test on purpose: it is only handed to ConfiguracaoRelatorio, which
    // accepts null.
    if (!ContextoPresente("ImprimirCupomNaoFiscal", {filial != nullptr, dm != nullptr})) return false;
    relatorios::TDmRelatoriosNFCe relatorios;
    relatorio::TDataSet& ds = relatorios.cdsCupomNFiscal;
    ds.Inserir();
    ds.Definir("RazaoSocial", filial->NomeEmpresa);
    ds.Definir("Endereco", EnderecoFilial(*filial));
    ds.Definir("CidadeEstado", dm->NomeCidade(std::to_string(filial->CodigoCidade)) + " - " + filial->Estado);
    ds.Definir("TotOpcao", pagamento.Opcao);
    ds.Definir("TotFormaPagto", pagamento.FormaPagto);
    ds.Definir("ValorPago", Dinheiro(*this, valor));
    ds.Definir("Data", DataECF());
    ds.Definir("Hora", HoraAtual());
    ds.Gravar();
    return ImprimirRelatorio(*relatorios.Relatorio("CupomNFiscal"), pdv);
}

namespace {

// An empty turno stands for the current shift.
struct MovimentoCaixa {
    const char* movimento;
    std::string motivo, turno;
};

// Common part of Sangria and Suprimento, which differ in the movement text, the operation named in
// the log and the shift. It returns false when an object is absent or the printing fails.
bool ImprimirMovimentoCaixa(TControleNFCe& nfce, const char* operacao, const MovimentoCaixa& m, double valor) {
    const auto pdv = ConfigPDV();
    const auto filial = FilialPDV();
    const auto dm = DmPDV();
    const auto estado = EstadoPDV();
    // Here pdv is required, unlike in the non-fiscal coupon, because the checkout number is read
    // from it.
    if (!ContextoPresente(operacao, {pdv != nullptr, filial != nullptr, dm != nullptr, estado != nullptr}))
        return false;
    relatorios::TDmRelatoriosNFCe relatorios;
    relatorio::TDataSet& ds = relatorios.cdsRelCaixa;
    ds.Inserir();
    ds.Definir("RazaoSocial", filial->NomeEmpresa);
    ds.Definir("Endereco", EnderecoFilial(*filial));
    ds.Definir("CidadeEstado", filial->Cidade + " - " + filial->Estado);
    ds.Definir("Movimento", m.movimento);
    ds.Definir("Valor", Dinheiro(nfce, valor));
    ds.Definir("Data", nfce.DataECF());
    ds.Definir("Hora", nfce.HoraAtual());
    ds.Definir("Usuario", estado->NomeUsuario);
    ds.Definir("Operador", estado->NomeOperador);
    // Number 0 prints as a blank, not as "0"; 3 prints as "3".
    ds.Definir("Checkout", pdv->NumeroCaixa == 0 ? std::string() : std::to_string(pdv->NumeroCaixa));
    // TurnoAtual is asked only when the caller gave no shift.
    ds.Definir("Turno", m.turno.empty() ? dm->TurnoAtual() : m.turno);
    ds.Definir("Motivo", m.motivo);
    ds.Gravar();
    return ImprimirRelatorio(*relatorios.Relatorio("RelCaixa"), pdv);
}

}  // namespace

// The shift is passed empty, so a withdrawal slip shows the current one.
bool TControleNFCe::Sangria(const std::string& motivo, double valor) {
    return ImprimirMovimentoCaixa(*this, "Sangria", {"SANGRIA", motivo, {}}, valor);
}

bool TControleNFCe::Suprimento(const std::string& motivo, const std::string& turno, double valor) {
    return ImprimirMovimentoCaixa(*this, "Suprimento", {"SUPRIMENTO", motivo, turno}, valor);
}

// Prints the same slip as Suprimento with the reason left blank.
bool TControleNFCe::SuprimentoTurno(const std::string& turno, double valor) { return Suprimento("", turno, valor); }

// Turns the receipt lines into one text and leaves the printing to ImprimirTextoComprovanteTEF.
// The configured blank lines come after the receipt: ten lines with LinhasEmBranco at 3 make
// thirteen, and zero or less adds none.
bool TControleNFCe::ImprimirComprovanteTEF(const std::vector<std::string>& linhas, bool segundoTipo) {
    const auto pdv = ConfigPDV();
    if (!ContextoPresente("ImprimirComprovanteTEF", {pdv != nullptr})) return false;
    std::vector<std::string> todas = linhas;
    for (int i = 0; i < pdv->LinhasEmBranco; ++i) todas.push_back(" ");
    std::string texto;
    for (const std::string& linha : todas) texto += foundation::TFuncoesQuorvix::CompletarDireita(linha, 50, true) + "\r\n";
    return ImprimirTextoComprovanteTEF(texto, segundoTipo);
}

// Prints a finished receipt text as often as configured. The text is stored in cdsTef first
// because the direct printing and the report both work from the same data module.
bool TControleNFCe::ImprimirTextoComprovanteTEF(const std::string& texto, bool segundoTipo) {
    const auto pdv = ConfigPDV();
    if (!ContextoPresente("ImprimirTextoComprovanteTEF", {pdv != nullptr})) return false;
    danfe::TdmDANFE& dm = danfe::CriarDmDANFE();
    relatorio::TRelatorio& rel = *dm.Relatorio("ComprovanteTEF");
    // Emptied before the insert so that the data set holds this receipt's row alone.
    dm.cdsTef.Limpar();
    dm.cdsTef.Inserir();
    dm.cdsTef.Definir("Comprovante", texto);
    dm.cdsTef.Gravar();
    danfe::DefinirMargensRelatorio(rel, ConfiguracaoRelatorio(pdv));
    // Comes after the margins, whose settings carry the general printer's name, so that the
    // printer chosen for reports has the last word. It takes both the option and a name; otherwise
    // the report keeps its printer.
    if (pdv->OpcaoImpressoraRelatorio && !pdv->NomeImpressoraRelatorio.empty())
        rel.Impressora = pdv->NomeImpressoraRelatorio;
    rel.AdicionarVariavel("LARGURA_PAG", "75");
    // Replaces the 75 given when the variable was added; the configured width is what stays.
    rel.DefinirVariavel("LARGURA_PAG", std::to_string(pdv->LarguraComprovanteTEF));

    // The second type uses its own number of copies only if that is above zero, otherwise the
    // common one: CopiasTEFComFlag 0 with CopiasTEF 2 gives 2. The loop raises the result to at
    // least 1, so a setting of 0 still prints one receipt.
    const int copias = segundoTipo && pdv->CopiasTEFComFlag > 0 ? pdv->CopiasTEFComFlag
                                                                : std::max(pdv->CopiasTEF, 0);
    // Printed only when every copy was: the cashier hands over each one.
    bool todas = true;
    for (int i = 0; i < std::max(copias, 1); ++i) {
        const bool impressa =
            pdv->ImpressoraDireta ? relatorios::ImprimirComprovanteDireto(dm) : ImprimirSemDialogo(rel);
        // The copy is printed before the two values are combined, so a failure does not stop the
        // later ones: if the second of three fails, the third is still tried and the result is
        // false. Calling the printing on the right of && would skip it.
        todas = todas && impressa;
    }
    return todas;
}

// The pointer decides, not the contents: a list that is present but empty still prints the
// document with lines. In that case documento and serie are not used.
bool TControleNFCe::ImprimirComprovanteTroca(const std::string& documento, const std::string& serie,
                                            const std::vector<std::string>* linhas) {
    if (linhas) return ImprimirDocumentoTroca(*linhas);
    return ImprimirCupomTroca(documento, serie, false);
}

// Adds DiasTroca to the current date: 30 days from 1 March give 31 March. Without a configuration,
// or after an exception that is logged here, the result is an empty date.
foundation::DateTime TControleNFCe::DataLimiteTroca() {
    try {
        const auto pdv = ConfigPDV();
        if (!pdv) return {};
        return foundation::Clock::Now().AddDays(pdv->DiasTroca);
    } catch (const std::exception& e) {
        foundation::GetLogArquivo().Erro(kRemetente, std::string("DataLimiteTroca: ") + e.what());
        return {};
    }
}

bool TControleNFCe::ImprimirCupomTroca(const std::string& documento, const std::string& serie, bool visualizar) {
    const auto pdv = ConfigPDV();
    if (!ContextoPresente("ImprimirCupomTroca", {pdv != nullptr})) return false;
    // Built before the choice of printer because both ways of printing show it.
    const std::string validade =
        "CUPOM DE TROCA VALIDO ATE     " + foundation::FormatDateTime("dd/mm/yyyy", DataLimiteTroca());
    danfe::TdmDANFE& dm = danfe::CriarDmDANFE();
    if (pdv->ImpressoraDireta) {
        relatorios::ImprimirDocumentoTrocaDireto(dm, DataECF(), documento, nullptr, validade, serie);
        return true;
    }
    relatorio::TRelatorio& rel = *dm.Relatorio("ComprovanteTroca");
    danfe::DefinirMargensRelatorio(rel, ConfiguracaoRelatorio(pdv));
    rel.AdicionarVariavel("ImpressaoLaser", pdv->ImpressoraLaser);
    // Writes straight into the text objects of the layout instead of using a data set. A memo
    // whose name matches none of the four keeps its text, and a name used by several memos fills
    // each of them.
    for (const auto& [nome, valor] : {std::pair<std::string, std::string>{"DataVenda", DataECF()},
                                      {"DocumentoFiscal", documento},
                                      {"PrazoTroca", validade},
                                      {"SERIE", serie}}) {
        // The series object is spelled differently in the layout: names match without case.
        for (relatorio::TObjeto* memo : rel.Memos())
            if (foundation::SameText(memo->Nome, nome)) memo->Texto = valor;
    }
    const auto impressao = relatorio::ImpressaoRelatorio();
    // The preview calls the printing object itself and must test it for null; the other way out
    // leaves that test to ImprimirSemDialogo.
    if (visualizar) {
        if (!impressao) return false;
        impressao->Visualizar(rel, rel.Impressora);
        return true;
    }
    return ImprimirSemDialogo(rel);
}

// Prints lines prepared by the caller. The direct printer receives them as a list, with the date,
// number, deadline and series empty; the report receives them as one text in a single field.
bool TControleNFCe::ImprimirDocumentoTroca(const std::vector<std::string>& linhas) {
    const auto pdv = ConfigPDV();
    if (!ContextoPresente("ImprimirDocumentoTroca", {pdv != nullptr})) return false;
    danfe::TdmDANFE& dm = danfe::CriarDmDANFE();
    if (pdv->ImpressoraDireta) {
        relatorios::ImprimirDocumentoTrocaDireto(dm, {}, {}, &linhas, {}, {});
        return true;
    }
    relatorio::TRelatorio& rel = *dm.Relatorio("ComprovanteTrocaItens");
    danfe::DefinirMargensRelatorio(rel, ConfiguracaoRelatorio(pdv));
    rel.AdicionarVariavel("ImpressaoLaser", pdv->ImpressoraLaser);
    std::string texto;
    for (const std::string& linha : linhas) texto += linha + "\r\n";
    // Clears what an earlier document may have left, so that one row is printed.
    dm.cdsComprovanteTrocaItens.Limpar();
    dm.cdsComprovanteTrocaItens.Inserir();
    dm.cdsComprovanteTrocaItens.Definir("Comprovante", texto);
    dm.cdsComprovanteTrocaItens.Gravar();
    return ImprimirSemDialogo(rel);
}

// Does nothing unless GavetaHabilitada is exactly "S". A direct printer gets the drawer command of
// its own family, and a model of no known family gets none. Otherwise the AbrindoGaveta report is
// sent to the printer instead of a command. The caller gets no result in either case.
void TControleNFCe::AbrirGaveta() {
    const auto pdv = ConfigPDV();
    if (!ContextoPresente("AbrirGaveta", {pdv != nullptr})) return;
    if (pdv->GavetaHabilitada != "S") return;
    if (pdv->ImpressoraDireta) {
        // Each printer object is fetched inside its own case, so the other families are not
        // touched.
        switch (Familia(pdv->ModeloImpressora)) {
            case FamiliaImpressora::Bematech: TBematechNaoFiscalUtil::getInstancia().acionarGaveta(); break;
            case FamiliaImpressora::CIS: TCISNaoFiscalUtil::getInstancia().acionarGaveta(); break;
            case FamiliaImpressora::Daruma: TDarumaNaoFiscalUtil::getInstancia().acionarGaveta(); break;
            case FamiliaImpressora::Nenhuma: break;
        }
        return;
    }
    relatorios::TDmRelatoriosNFCe relatorios;
    ImprimirRelatorio(*relatorios.Relatorio("AbrindoGaveta"), pdv);
}

}  // namespace devices
