/*
 * Builds the layouts of the point of sale's non-fiscal receipts and managerial reports, and
 * declares the data sets that feed them. Each builder function creates a report, stacks its texts
 * down a band with a running height y, and hands the band over to the report. The constructor runs
 * the builders, lets their texts grow, connects each report to the data sets by name and stores it
 * under its upper-case name. A caller fills a data set and fetches the report with Relatorio. The
 * names in the bands, the scripts and the data sets must therefore agree.
 */
#include "devices/relatorios/dm_relatorios_nfce.h"

#include "devices/danfe/layout_comum.h"
#include "foundation/util/texto.h"

namespace devices::relatorios {

using namespace relatorio;
using danfe::layout::Banda;
using danfe::layout::Crescente;
using danfe::layout::Memo;
using danfe::layout::Regra;

namespace {

// The three helpers keep the field lists in the constructor short. A text field is 20 long unless
// told otherwise; blob and real fields are given size 0.
DefinicaoCampo T(const char* nome, int tamanho = 20) { return {nome, TipoCampo::Texto, tamanho}; }
DefinicaoCampo B(const char* nome) { return {nome, TipoCampo::Blob, 0}; }
DefinicaoCampo R(const char* nome) { return {nome, TipoCampo::Real, 0}; }

// These receipts take only the side margins from the variables.
void MargensLaterais(TRelatorio& r) { AplicarMargensLaterais(r); }

constexpr double kLinha = 4.6;  // a line of 12-pixel Arial Narrow
// The caption column of "Operador:", "Checkout:": room for them on the
// narrowest printable width the settings leave.
constexpr double kRotulo = 19;

// The default of 12 pixels goes with the line height kLinha; another size needs its own height, as
// in ResumoDiario.
Fonte Narrow(double px = 12, bool negrito = false) { return Fonte::Pixels(px, negrito, Familia::ArialNarrow); }

// Common start of the reports: a page 75 wide and the side margins applied by the initial script.
// A builder that sets a script of its own replaces this one and has to call MargensLaterais
// itself.
std::unique_ptr<TRelatorio> Novo(const char* nome, double altura, double esq, double dir) {
    auto r = std::make_unique<TRelatorio>(nome);
    r->LarguraPagina = 75;
    r->AlturaPagina = altura;
    r->margens.esquerda = esq;
    r->margens.direita = dir;
    r->ScriptInicial = MargensLaterais;
    return r;
}

// The printable width from the margins as they stand at the call: 75 - 3 - 7 = 65 for
// CupomNFiscal, 75 - 3 - 0 = 72 for RelCaixa. Page width and margins must be set before it is
// called.
double Util(const TRelatorio& r) { return r.LarguraPagina - r.margens.esquerda - r.margens.direita; }

// The branch lines every receipt opens with.
void Cabecalho(TBanda& b, double& y, double w, const Fonte& f, double h) {
    // The fields carry no data set name, so they count on the band naming one. y comes back below
    // the last line, ready for the next text.
    for (const char* campo : {"[RazaoSocial]", "[Endereco]", "[CidadeEstado]"}) {
        b.Adicionar(Memo(0, y, w, h, campo, f));
        y += h;
    }
}

// Caption on the left, value right-aligned on the same line.
void Linha(TBanda& b, double& y, double w, const std::string& rotulo, const std::string& valor, const Fonte& f,
           double h, const std::string& nomeRotulo = {}, const std::string& nomeValor = {}) {
    // Each side gets half the width, 34.5 of 69. The optional names are for texts that a script
    // has to find later.
    b.Adicionar(Memo(0, y, w / 2, h, rotulo, f, AlinhamentoH::Esquerda, nomeRotulo));
    b.Adicionar(Memo(w / 2, y, w / 2, h, valor, f, AlinhamentoH::Direita, nomeValor));
    y += h;
}

void NaoFiscal(TBanda& b, double& y, double w) {
    b.Adicionar(Memo(0, y, w, kLinha, "NÃO É DOCUMENTO FISCAL", Narrow(), AlinhamentoH::Centro));
    y += kLinha;
    b.Adicionar(Memo(0, y, w, 6, "COMPROVANTE NÃO FISCAL", Narrow(16, true), AlinhamentoH::Centro));
    // Half a unit more than the text's height leaves a gap below; the two lines take 4.6 + 6.5 =
    // 11.1 in all.
    y += 6.5;
}

std::unique_ptr<TRelatorio> CupomNFiscal() {
    auto r = Novo("CupomNFiscal", 306, 3, 7);
    const double w = Util(*r);
    // The height starts at 0 because it is known only once the lines are stacked; it is set from y
    // at the end.
    TBanda b = Banda("Cabecalho", "CupomNFiscal", 0);
    double y = 0;
    Cabecalho(b, y, w, Narrow(), kLinha);
    Linha(b, y, w, "[Data]", "[Hora]", Narrow(), kLinha);
    NaoFiscal(b, y, w);
    // The same amount stands on three lines: against the option, as the total and against the
    // payment form.
    Linha(b, y, w, "[TotOpcao]", "[ValorPago]", Narrow(), kLinha);
    Linha(b, y, w, "TOTAL R$", "[ValorPago]", Narrow(), kLinha);
    Linha(b, y, w, "[TotFormaPagto]", "[ValorPago]", Narrow(), kLinha);
    // Seven lines of 4.6 and the 11.1 of the non-fiscal notice give 43.3. It must be set before
    // the band is moved into the report.
    b.Altura = y;
    r->Adicionar(std::move(b));
    return r;
}

std::unique_ptr<TRelatorio> RelCaixa() {
    auto r = Novo("RelCaixa", 100, 3, 0);
    const double w = Util(*r);
    TBanda b = Banda("Cabecalho", "RelCaixa", 0);
    double y = 0;
    Cabecalho(b, y, w, Narrow(), kLinha);
    Linha(b, y, w, "[Data]", "[Hora]", Narrow(), kLinha);
    NaoFiscal(b, y, w);
    // These values start at the fixed caption column instead of the middle, which leaves them 72 -
    // 19 = 53 of the width.
    for (auto [rotulo, campo] : {std::pair{"Usuário:", "[Usuario]"}, std::pair{"Operador:", "[Operador]"},
                                 std::pair{"Turno:", "[Turno]"}, std::pair{"Checkout:", "[Checkout]"}}) {
        b.Adicionar(Memo(0, y, kRotulo, kLinha, rotulo, Narrow()));
        b.Adicionar(Memo(kRotulo, y, w - kRotulo, kLinha, campo, Narrow()));
        y += kLinha;
    }
    Linha(b, y, w, "[Movimento]", "[Valor]", Narrow(), kLinha);
    Linha(b, y, w, "TOTAL R$", "[Valor]", Narrow(), kLinha);
    // Set before the reason is added, so the reason begins exactly where the band's own height
    // ends, at 57.1. Taking y after it would keep its room on slips without a reason.
    b.Altura = y;
    // The reason stays on the slip of its amounts, however long: hidden, an
    // empty one takes no room; shown, the slip grows with it.
    b.Adicionar(Memo(0, y, kRotulo, kLinha, "MOTIVO:", Narrow(), AlinhamentoH::Esquerda, "lblMotivo"));
    b.Adicionar(Memo(kRotulo, y, w - kRotulo, kLinha, "[Motivo]", Narrow(), AlinhamentoH::Esquerda, "RelCaixaMotivo"));
    r->Adicionar(std::move(b));
    // Takes the place of the script set by Novo, hence the call for the margins first.
    r->ScriptInicial = [](TRelatorio& rel) {
        MargensLaterais(rel);
        const TDataSet* ds = rel.DataSet("RelCaixa");
        // A missing data set counts as no reason.
        const bool temMotivo = ds && !ds->Valor("Motivo").empty();
        // Visibility is set both ways at each run, because the report object is kept and printed
        // again: a slip with a reason after one without must show it. The names repeat those given
        // to the two texts above.
        for (const char* nome : {"lblMotivo", "RelCaixaMotivo"})
            if (TObjeto* o = rel.Objeto(nome)) o->Visivel = temMotivo;
    };
    return r;
}

std::unique_ptr<TRelatorio> AbrindoGaveta() {
    auto r = Novo("AbrindoGaveta", 306, 6, 0);
    // A fixed text with no data set behind it, so the one-line height is known from the start.
    TBanda b = Banda("Cabecalho", "", kLinha);
    b.Adicionar(Memo(0, 0, Util(*r), kLinha, "Abrindo Gaveta", Narrow()));
    r->Adicionar(std::move(b));
    return r;
}

// The heading of the managerial reports: branch, "RELATÓRIO GERENCIAL",
// the title, the session and the date.
TBanda CabecalhoGerencial(const char* dataSet, const char* titulo, double w) {
    // The band is given no data set, so each field below is written with its data set's name, as
    // in "[frxDBDespesas.Turno]".
    TBanda b = Banda("Cabecalho", "", 0);
    double y = 0;
    // A std::string is needed for the joins below, since two character pointers cannot be added.
    const std::string ds = dataSet;
    for (const char* campo : {"RazaoSocial", "Endereco", "CidadeEstado"}) {
        b.Adicionar(Memo(0, y, w, kLinha, "[" + ds + "." + campo + "]", Narrow()));
        y += kLinha;
    }
    b.Adicionar(Memo(0, y, w, kLinha, "RELATÓRIO GERENCIAL", Narrow(12, true), AlinhamentoH::Centro));
    y += kLinha;
    b.Adicionar(Memo(0, y, w, kLinha, titulo, Narrow(12, true), AlinhamentoH::Centro));
    y += kLinha;
    for (auto [rotulo, campo] : {std::pair{"Usuário:", "Usuario"}, std::pair{"Operador:", "Operador"},
                                 std::pair{"Turno:", "Turno"}}) {
        b.Adicionar(Memo(0, y, kRotulo, kLinha, rotulo, Narrow()));
        b.Adicionar(Memo(kRotulo, y, w - kRotulo, kLinha, "[" + ds + "." + campo + "]", Narrow()));
        y += kLinha;
    }
    b.Adicionar(Memo(0, y, w, kLinha, "[" + ds + ".DataHora]", Narrow()));
    y += kLinha;
    // The rule lies in the middle of a gap of 1 below the text; nine lines of 4.6 and the gap give
    // a height of 42.4.
    b.Adicionar(Regra(y + 0.5, w));
    b.Altura = y + 1;
    return b;
}

std::unique_ptr<TRelatorio> ResumoDiario() {
    auto r = Novo("ResumoDiario", 200, 3, 3);
    const double w = Util(*r);
    const Fonte f = Narrow(11);
    const Fonte fb = Narrow(11, true);
    // The line height for the 11-pixel letters, lower than kLinha, so that this long report takes
    // less paper.
    const double h = 4.2;
    TBanda b = Banda("Cabecalho", "ResumoDiario", 0);
    double y = 0;
    Cabecalho(b, y, w, f, h);
    for (const char* t : {"RELATÓRIO GERENCIAL", "RESUMO DIÁRIO"}) {
        b.Adicionar(Memo(0, y, w, h, t, fb, AlinhamentoH::Centro));
        y += h;
    }
    // Date and hour share a line in fixed columns: 0 to 10, 10 to 30, 32 to 42, and from 42 to the
    // right edge.
    b.Adicionar(Memo(0, y, 10, h, "Data:", f));
    b.Adicionar(Memo(10, y, 20, h, "[Data]", f));
    b.Adicionar(Memo(32, y, 10, h, "Hora:", f, AlinhamentoH::Esquerda, "lblHora"));
    b.Adicionar(Memo(42, y, w - 42, h, "[Hora]", f, AlinhamentoH::Esquerda, "ResumoDiarioHora"));
    y += h;
    // Both helpers work on b and y by reference, so they may be used only until the band is moved
    // into the report.
    auto par = [&](const char* rotulo, const char* campo) { Linha(b, y, w, rotulo, campo, f, h); };
    auto secao = [&](const char* titulo) {
        b.Adicionar(Regra(y + 0.5, w));
        b.Adicionar(Memo(0, y + 1, w, h, titulo, fb, AlinhamentoH::Centro));
        // The title sits 1 below the previous line, with the rule between them; the extra 1.5
        // covers that and leaves 0.5 below the title.
        y += h + 1.5;
    };
    // Each bracketed name must be a field of cdsResumoDiario, as declared in the constructor.
    par("Série NFC-e:", "[Serie]");
    par("Operador:", "[NomeOperador]");
    par("Quantidade de notas emitidas:", "[Emitidas]");
    par("Quantidade de notas canceladas:", "[Canceladas]");
    par("Quantidade de liquidações realizadas:", "[Liquidacoes]");
    secao("TOTALIZAÇÃO DE VENDAS");
    par("Venda bruta:", "[VendaBruta]");
    par("Cancelamentos:", "[Cancelamentos]");
    par("Descontos:", "[Descontos]");
    par("Acréscimos:", "[Acrescimos]");
    par("Venda líquida:", "[VendaLiquida]");
    secao("LIQUIDAÇÕES");
    par("Total de Liquidações:", "[ValorLiquidacoes]");
    secao("TOTALIZAÇÃO POR FORMAS DE PAGAMENTO");
    par("Dinheiro:", "[TotalDinheiro]");
    par("Cheque:", "[TotalCheque]");
    par("Cartão:", "[TotalCartao]");
    par("Convênio:", "[TotalConvenio]");
    par("Receber:", "[TotalReceber]");
    par("Financiamento:", "[TotalFinanciamento]");
    par("Crédito:", "[TotalCredito]");
    par("Ticket:", "[TotalTicket]");
    par("Cart. Digital:", "[TotalCartDigital]");
    par("Troco:", "[TotalTroco]");
    par("Sangrias:", "[Sangrias]");
    par("Suprimentos:", "[Suprimentos]");
    par("Total:", "[Total]");
    b.Altura = y;
    r->Adicionar(std::move(b));
    r->ScriptInicial = [](TRelatorio& rel) {
        MargensLaterais(rel);
        const TDataSet* ds = rel.DataSet("ResumoDiario");
        // Without an hour its caption is hidden too. The line keeps its height, because the date
        // stands on it.
        const bool temHora = ds && !ds->Valor("Hora").empty();
        for (const char* nome : {"lblHora", "ResumoDiarioHora"})
            if (TObjeto* o = rel.Objeto(nome)) o->Visivel = temHora;
    };
    return r;
}

std::unique_ptr<TRelatorio> ImpressaoPadrao() {
    // Lucida Sans Typewriter is not among the engine's faces; Arial stands in.
    auto r = Novo("frxImpressaoPadrao", 0, 3, 3);
    // Must come before Util is called: the text is then 73 - 6 = 67 wide, where the 75 set by Novo
    // would give 69.
    r->LarguraPagina = 73;
    TBanda b = Banda("Dados", "ImpressaoPadrao", kLinha);
    // The whole receipt arrives as text in one field, so the one-line box is made to grow with it.
    b.Adicionar(Crescente(Memo(0, 0, Util(*r), kLinha, "[Dados]", Fonte::Pixels(12))));
    r->Adicionar(std::move(b));
    return r;
}

std::unique_ptr<TRelatorio> Afericao() {
    auto r = Novo("frxAfericao", 200, 3, 3);
    const double w = Util(*r);
    r->Adicionar(CabecalhoGerencial("frxDBAfericao", "AFERIÇÃO DE BICO", w));
    // Six edges for five columns: column i runs from x[i] to x[i + 1], giving widths of 8, 12, 24
    // and 11, and 14 for the last when w is 69. Captions and values share the edges, so they stay
    // aligned.
    const double x[] = {0, 8, 20, 44, 55, w};
    const char* rot[] = {"ITEM", "CÓDIGO", "DESCRIÇÃO", "QTDE.", "UNIDADE"};
    const char* campo[] = {"[Item]", "[Codigo]", "[Descricao]", "[Qtde]", "[Unidade]"};
    TBanda cab = Banda("Colunas", "", kLinha + 1);
    // Two lines high: the columns on the first and the reference, over the full width, on the
    // second.
    TBanda linha = Banda("Itens", "frxDBAfericao", 2 * kLinha);
    // The bound must match the three arrays above; a new column needs an edge, a caption and a
    // field.
    for (int i = 0; i < 5; ++i) {
        cab.Adicionar(Memo(x[i], 0, x[i + 1] - x[i], kLinha, rot[i], Narrow(12, true)));
        linha.Adicionar(Memo(x[i], 0, x[i + 1] - x[i], kLinha, campo[i], Narrow()));
    }
    linha.Adicionar(Crescente(Memo(0, kLinha, w, kLinha, "[RefAbastecimento]", Narrow())));
    // Added in reading order: the heading first, then the captions, then the items.
    r->Adicionar(std::move(cab));
    r->Adicionar(std::move(linha));
    return r;
}

std::unique_ptr<TRelatorio> Despesas() {
    auto r = Novo("frxDespesas", 200, 3, 3);
    const double w = Util(*r);
    r->Adicionar(CabecalhoGerencial("frxDBDespesas", "COMPROVANTE DE DESPESAS", w));
    TBanda b = Banda("Despesa", "frxDBDespesas", 0);
    double y = 0;
    for (auto [rotulo, campo] :
         {std::pair{"Data lançamento:", "[DataLancamento]"}, std::pair{"Conta:", "[ContaCaixa]"},
          std::pair{"Histórico:", "[Historico]"}, std::pair{"Valor:", "[Valor]"},
          std::pair{"Pagamento Dinheiro:", "[Dinheiro]"}, std::pair{"Pagamento Cheque/Troco:", "[ChequeTroco]"}})
        Linha(b, y, w, rotulo, campo, Narrow(), kLinha);
    // Six lines of 4.6 make 27.6.
    b.Altura = y;
    r->Adicionar(std::move(b));
    return r;
}

std::unique_ptr<TRelatorio> AbastVendidos() {
    auto r = Novo("frxAbastVendidos", 200, 3, 3);
    const double w = Util(*r);
    r->Adicionar(CabecalhoGerencial("frxDBAbastVendidos", "ABASTECIMENTOS VENDIDOS", w));
    TBanda b = Banda("Abastecimento", "frxDBAbastVendidos", 0);
    double y = 0;
    Linha(b, y, w, "TANQUE:", "[Tanque]", Narrow(), kLinha);
    Linha(b, y, w, "BOMBA:", "[Bomba]", Narrow(), kLinha);
    Linha(b, y, w, "BICO:", "[BicoCompleto]", Narrow(), kLinha);
    // A text may mix a field with fixed words; the unit stays behind the value.
    Linha(b, y, w, "VOLUME BOMBA:", "[VolumeBomba] LITROS", Narrow(), kLinha);
    // The extra 1 parts one supply from the next when the data set holds several.
    b.Altura = y + 1;
    r->Adicionar(std::move(b));
    return r;
}

std::unique_ptr<TRelatorio> ValeAdiantamento() {
    auto r = Novo("frxValeAdiantamento", 200, 3, 3);
    const double w = Util(*r);
    r->Adicionar(CabecalhoGerencial("frxDBValeAdiantamento", "VALE ADIANTAMENTO", w));
    TBanda b = Banda("Vale", "frxDBValeAdiantamento", 0);
    double y = 0;
    for (auto [rotulo, campo] : {std::pair{"Data:", "[Data]"}, std::pair{"Cliente:", "[Cliente]"},
                                 std::pair{"Valor:", "[Valor]"}, std::pair{"Observação:", "[Observacao]"}})
        Linha(b, y, w, rotulo, campo, Narrow(), kLinha);
    // Leaves two lines of room for the signature: after four lines y goes from 18.4 to 27.6, the
    // signature line stands there and the name one line below, for a band height of 36.8.
    y += 2 * kLinha;
    b.Adicionar(Memo(0, y, w, kLinha, "Ass.: ___________________________________", Narrow()));
    b.Adicionar(Memo(0, y + kLinha, w, kLinha, "[Assinatura]", Narrow(), AlinhamentoH::Centro));
    b.Altura = y + 2 * kLinha;
    r->Adicionar(std::move(b));
    return r;
}

// The four heading fields of the managerial data sets.
std::vector<DefinicaoCampo> Gerencial(std::vector<DefinicaoCampo> resto) {
    // CabecalhoGerencial writes its fields by these names, so a renamed field has to change in
    // both places. The report's own fields follow them.
    std::vector<DefinicaoCampo> v = {T("RazaoSocial", 40), T("Endereco", 35), T("CidadeEstado", 35), T("Serie", 3),
                                     T("DataHora"),        T("Usuario", 10),  T("Operador"),          T("Turno")};
    v.insert(v.end(), resto.begin(), resto.end());
    return v;
}

}  // namespace

// The first argument of each data set is the name that the bands and scripts use to find it, so it
// must match them apart from case.
TDmRelatoriosNFCe::TDmRelatoriosNFCe()
    : cdsResumoDiario("ResumoDiario",
                      {T("TotalCheque"), T("TotalConvenio"), T("TotalDinheiro"), T("TotalReceber"),
                       T("TotalFinanciamento"), T("TotalCartao"), T("TotalCredito"), T("TotalCartDigital"),
                       T("Emitidas"), T("Canceladas"), T("VendaBruta"), T("Cancelamentos"), T("Descontos"),
                       T("Acrescimos"), T("Data"), T("Hora"), T("Serie"), T("NomeOperador"), T("VendaLiquida"),
                       T("Liquidacoes"), T("ValorLiquidacoes"), T("RazaoSocial", 100), T("Endereco", 100),
                       T("CidadeEstado", 100), T("TotalTicket"), T("TotalTroco"), T("Sangrias"),
                       T("Suprimentos"), T("Total")}),
      cdsCupomNFiscal("CupomNFiscal", {T("RazaoSocial", 100), T("Endereco", 100), T("CidadeEstado", 100),
                                       T("TotOpcao"), T("TotFormaPagto"), T("ValorPago"), T("Data"), T("Hora")}),
      cdsRelCaixa("RelCaixa", {T("RazaoSocial", 100), T("Endereco", 100), T("CidadeEstado", 100), T("Data"),
                               T("Hora"), T("Movimento"), T("Valor"), T("Usuario", 10), T("Operador", 50),
                               T("Turno", 50), B("Motivo"), T("Checkout")}),
      cdsImpressaoPadrao("ImpressaoPadrao", {B("Dados")}),
      cdsAfericao("frxDBAfericao", Gerencial({T("Item", 3), T("Codigo", 6), T("Descricao", 30), R("Qtde"),
                                              T("Unidade", 6), T("RefAbastecimento", 50)})),
      cdsDespesas("frxDBDespesas", Gerencial({T("DataLancamento", 10), T("ContaCaixa", 40), T("Historico", 25),
                                              R("Valor"), R("Dinheiro"), R("ChequeTroco")})),
      cdsAbastVendidos("frxDBAbastVendidos",
                       Gerencial({T("Tanque", 4), T("Bomba", 4), T("Bico", 4), T("DescricaoBico", 30),
                                  T("BicoCompleto", 35), R("VolumeBomba")})),
      cdsValeAdiantamento("frxDBValeAdiantamento", Gerencial({T("Data", 10), T("Cliente", 35), R("Valor"),
                                                              T("Observacao", 50), T("Assinatura", 25)})) {
    for (auto* criar : {&CupomNFiscal, &RelCaixa, &AbrindoGaveta, &ResumoDiario, &ImpressaoPadrao, &Afericao,
                        &Despesas, &AbastVendidos, &ValeAdiantamento}) {
        std::unique_ptr<TRelatorio> r = criar();
        // Works on the finished report, so it comes after the builder has added its bands.
        danfe::layout::TextosCrescem(*r);
        // The reports ask for data sets by name through this object, so it has to stay at the same
        // address for as long as they are used.
        r->DefinirFonteDados([this](const std::string& nome) -> const TDataSet* { return DataSetRelatorio(nome); });
        // Moving r only passes it along: the name is read before the map entry takes the pointer.
        // Two reports whose names differ only in case would share one entry, and the later would
        // replace the earlier.
        relatorios_[foundation::UpperCase(r->Nome)] = std::move(r);
    }
}

// Ignores case and returns a pointer to a member, which this object keeps; an unknown name gives
// nullptr.
TDataSet* TDmRelatoriosNFCe::DataSetRelatorio(const std::string& nome) {
    for (TDataSet* ds : {&cdsResumoDiario, &cdsCupomNFiscal, &cdsRelCaixa, &cdsImpressaoPadrao, &cdsAfericao,
                         &cdsDespesas, &cdsAbastVendidos, &cdsValeAdiantamento})
        if (foundation::SameText(ds->Nome(), nome)) return ds;
    return nullptr;
}

TRelatorio* TDmRelatoriosNFCe::Relatorio(const std::string& nome) {
    // Stored and sought in upper case, so "frxafericao" finds frxAfericao. find is used because
    // operator[] would add an empty entry for an unknown name.
    auto it = relatorios_.find(foundation::UpperCase(nome));
    return it == relatorios_.end() ? nullptr : it->second.get();
}

}  // namespace devices::relatorios
