/*
 * Holds the in-memory tables that feed the DANFE and receipt layouts, builds those layouts on
 * request and exports a report as PDF. Callers fill the tables of the single shared TdmDANFE and
 * ask Relatorio for a layout by name; Publicar has tied that layout to the module, so it pulls its
 * rows through DataSetRelatorio. TExportadorPdf then prepares the report and writes it out.
 * CriarDmDANFE has to come before DmDANFE can return a module, and LiberarDmDANFE ends the life of
 * the tables and layouts together.
 */
#include "devices/danfe/dm_danfe.h"

#include "devices/danfe/layouts_danfe.h"
#include "devices/danfe/report/renderizador.h"
#include "devices/relatorios/layouts_recibos.h"
#include "foundation/util/paths.h"
#include "foundation/util/texto.h"

namespace devices::danfe {

using relatorio::DefinicaoCampo;
using relatorio::TipoCampo;

namespace {

// Text columns are 20 wide unless a size is given, which is why many fields below name none.
DefinicaoCampo T(const char* nome, int tamanho = 20) { return {nome, TipoCampo::Texto, tamanho}; }
DefinicaoCampo B(const char* nome) { return {nome, TipoCampo::Blob, 0}; }

// Function-local so that the holder is built on first use, whatever the initialisation order of
// other translation units.
std::unique_ptr<TdmDANFE>& Instancia() {
    static std::unique_ptr<TdmDANFE> instancia;
    return instancia;
}

}  // namespace

// The first argument of each table is the name reports use to find it, and it can differ from the
// member's: cdsCupomVinc answers to "Cupom" and cdsComprovanteCartDigital to "ComprovantaCartDig".
// Renaming one here breaks the look-up in DataSetRelatorio.
TdmDANFE::TdmDANFE()
    : cdsFilial("Filial", {T("RazaoSocial", 60), T("CNPJ", 18), T("InscEst", 15), T("InscMun", 20),
                           T("Endereco", 150), T("Cidade", 30), T("EnderecoCompleto", 100), T("Estado", 2)}),
      cdsItensVenda("ItensVenda", {T("Item", 3), T("Codigo", 20), T("Descricao", 200), T("Quantidade"), T("Unidade"),
                                   T("VlrUnitario"), T("VlrDescontoItem"), T("VlrLiquido"), T("VlrTotal")}),
      cdsFormasPagto("FormasPagto", {T("Codigo", 3), T("FormaPagamento"), T("ValorPago")}, "Codigo"),
      cdsInfoNota("InfoNota",
                  {T("ValorTotalNota"), T("NumNota"), T("Serie"), T("DataHoraEmissao"),
                   T("LinkConsultaChaveAcesso", 150), T("ChaveAcesso", 100), T("ProtocoloAutorizacao"),
                   T("ValorAproxImpostos", 88), T("CPFCNPJConsumidor", 120), T("DataHoraProtocolo"),
                   T("Desconto", 30), T("Acrescimo", 30), T("Cancelado", 1), T("MsgInteresseContribuinte", 5000),
                   T("EnderecoEntrega", 300), T("ValorPagar"), B("QRCODE"), T("Operador", 60), T("Vendedor", 45),
                   T("Frete", 30), T("NumeroNfse", 15), T("CodigoVerificacao", 50), T("AliquotaISS"),
                   T("BaseISS"), T("TotalISS"), T("ValorIRRF"), T("ValorINSS"), T("ValorPIS"), T("ValorCofins"),
                   T("ValorCSLL"), T("ValorCreditoISS"), T("ValorISSRetido"), B("DescricaoServico"),
                   T("CodigoListaServico", 15), T("DescricaoAtividade", 160), T("Retencoes")}),
      cdsTef("TEF", {B("Comprovante")}),
      cdsCupomVinc("Cupom", {B("Dados")}),
      cdsComprovanteTrocaItens("ComprovanteTrocaItens", {B("Comprovante")}),
      cdsComprovanteCartDigital(
          "ComprovantaCartDig",
          {T("TIPOMOVIMENTO", 12), T("CARTEIRADIGITAL", 50), T("NUMERODOCTO", 15), T("SERIE", 3),
           {"DATA", TipoCampo::DataHora, 0}, {"VALOR", TipoCampo::Real, 0}, T("CODCLIENTE", 8), T("CLIENTE", 60),
           T("BANCO", 4), T("AGENCIA", 5), T("CONTA", 15), T("USUARIO", 10), T("CODOPERADOR", 5),
           T("OPERADOR", 30), {"NUMCAIXA", TipoCampo::Inteiro, 0}, T("CODEMPRESA", 2), T("EMPRESA", 60)}),
      cdsCliente("Cliente", {T("Codigo", 8), T("RazaoSocial", 60), T("NomeFantasia", 50), T("CpfCnpj", 18),
                             T("InscEstadual", 15), T("InscMunicipal", 15), T("Cep", 8), T("Endereco", 60),
                             T("Numero", 5), T("Complemento", 60), T("Bairro", 30), T("Cidade", 60),
                             T("Estado", 2), T("Telefone", 15), T("Email", 60)}) {
}

void TdmDANFE::Publicar(std::unique_ptr<relatorio::TRelatorio> relatorio) {
    // The callback keeps a raw pointer to this module, so a report must not be used after the
    // module is destroyed.
    relatorio->DefinirFonteDados([this](const std::string& nome) -> const relatorio::TDataSet* {
        return DataSetRelatorio(nome);
    });
    // The key is taken before the move, which leaves the pointer empty. Upper case makes look-ups
    // ignore case, and a second report with the same name replaces and destroys the first.
    std::string chave = foundation::UpperCase(relatorio->Nome);
    relatorios_[chave] = std::move(relatorio);
}

relatorio::TDataSet* TdmDANFE::DataSetRelatorio(const std::string& nome) {
    for (relatorio::TDataSet* ds : {&cdsFilial, &cdsItensVenda, &cdsFormasPagto, &cdsInfoNota, &cdsTef,
                                    &cdsCupomVinc, &cdsComprovanteTrocaItens, &cdsComprovanteCartDigital,
                                    &cdsCliente})
        if (foundation::SameText(ds->Nome(), nome)) return ds;
    // A name that matches no table gives null, which the report's data source passes on to its
    // caller.
    return nullptr;
}

relatorio::TRelatorio* TdmDANFE::Relatorio(const std::string& nome) {
    const std::string chave = foundation::UpperCase(nome);
    // Run again after each build, because Publicar files a report under its own Nome and not under
    // the name requested.
    auto achado = [&]() -> relatorio::TRelatorio* {
        auto it = relatorios_.find(chave);
        return it == relatorios_.end() ? nullptr : it->second.get();
    };
    if (auto* r = achado()) return r;
    // A module lives for one DANFE or one receipt, which uses one layout:
    // a layout is built when first asked for.
    static const struct {
        const char* nome;
        std::unique_ptr<relatorio::TRelatorio> (*criar)();
    } kLayoutsDanfe[] = {{"DANFE", CriarLayoutDanfe},
                         {"DANFECENT", CriarLayoutDanfeCent},
                         {"DANFEREDUZIDO", CriarLayoutDanfeReduzido},
                         {"DANFEREDCEN", CriarLayoutDanfeRedCen}};
    for (const auto& layout : kLayoutsDanfe) {
        if (chave == layout.nome) {
            // The layout's Nome must equal the table entry apart from case; otherwise the search
            // below returns null and each request builds it again.
            Publicar(layout.criar());
            return achado();
        }
    }
    if (!recibosCriados_) {
        // Set before building, so the receipts are created at most once, even if creation raises.
        // Later requests for an unknown name go straight to null.
        recibosCriados_ = true;
        // All receipts are published together, since their names are known only once they have
        // been built.
        for (auto& recibo : relatorios::CriarLayoutsRecibos()) Publicar(std::move(recibo));
        return achado();
    }
    return nullptr;
}

std::string TExportadorPdf::Caminho() const {
    // A name containing a slash is taken as a full path: with DefaultPath "/notas", "a.pdf"
    // becomes "/notas/a.pdf" while "x/a.pdf" stays as given.
    if (DefaultPath.empty() || FileName.find('/') != std::string::npos) return FileName;
    return foundation::JoinPath(DefaultPath, FileName);
}

void TExportadorPdf::Exportar(relatorio::TRelatorio& relatorio) const {
    // Preparation comes first because the PDF writer works from the prepared result, not from the
    // layout; the tables must be filled by then.
    const relatorio::RelatorioPreparado preparado = relatorio::Preparar(relatorio);
    relatorio::ExportarPdf(preparado, Caminho(), {relatorio.Nome, Author, Subject, "Quorvix NFC-e"});
}

// Null before CriarDmDANFE and after LiberarDmDANFE, so callers have to test the result.
TdmDANFE* DmDANFE() { return Instancia().get(); }

TdmDANFE& CriarDmDANFE() {
    // An existing module is returned as it stands, with the rows and layouts it already holds;
    // release it first to start empty.
    if (!Instancia()) Instancia() = std::make_unique<TdmDANFE>();
    return *Instancia();
}

// Pointers obtained from DmDANFE, Relatorio or DataSetRelatorio dangle after this call.
void LiberarDmDANFE() { Instancia().reset(); }

}  // namespace devices::danfe
