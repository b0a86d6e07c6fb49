/*
 * Builds the receipt layouts in code: each function creates a report, fills bands with memos
 * placed by coordinates, and sets a start script that applies run-time settings. Positions follow
 * from the usable width, which is the page less its side margins, and from a running height that
 * becomes the band's height once its rows are placed. Bands are moved into the report, so objects
 * and child bands have to be added first. The scripts read report variables and data, and decide
 * the width, the margins and which parts show. One function gathers all the layouts and gives them
 * a common final pass.
 */
#include "devices/relatorios/layouts_recibos.h"

#include "devices/danfe/layout_comum.h"

namespace devices::relatorios {

using namespace relatorio;
using danfe::layout::Banda;
using danfe::layout::Crescente;
using danfe::layout::Memo;
using danfe::layout::Regra;

namespace {

// Sets the width and side margins together because Util reads all three; a layout must take its
// usable width after this call.
std::unique_ptr<TRelatorio> Novo(const char* nome, double largura, double esq, double dir) {
    auto r = std::make_unique<TRelatorio>(nome);
    r->LarguraPagina = largura;
    r->margens.esquerda = esq;
    r->margens.direita = dir;
    return r;
}

// The caption column of the digital-wallet receipt: wide enough for
// "movimentação:" on a 58 mm roll.
constexpr double kRotuloCarteira = 40;

// For the TEF receipt, 75 - 6 - 1.5 leaves 67.5 for the memos.
double Util(const TRelatorio& r) { return r.LarguraPagina - r.margens.esquerda - r.margens.direita; }

// A band that prints one blob field over the whole width, growing.
std::unique_ptr<TRelatorio> TextoCorrido(const char* nome, double largura, double esq, double dir,
                                         const char* dataSet, const char* campo, Fonte fonte) {
    // The data set name serves twice, as the band's source and in its name: "TEF" gives
    // "BandaTEF". The field goes into the memo in brackets, as "[Comprovante]". The height of 4 is
    // only the starting height, since the memo grows with the text.
    auto r = Novo(nome, largura, esq, dir);
    TBanda b = Banda(std::string("Banda") + dataSet, dataSet, 4);
    b.Adicionar(Crescente(Memo(0, 0, Util(*r), 4, std::string("[") + campo + "]", fonte)));
    r->Adicionar(std::move(b));
    return r;
}

// The two receipts built here differ only in name, side margins and font size; both let
// LARGURA_PAG replace the width of 75 when the start script runs.
std::unique_ptr<TRelatorio> ComprovanteTEFCom(const char* nome, double esq, double dir, double px) {
    auto r = TextoCorrido(nome, 75, esq, dir, "TEF", "Comprovante", Fonte::Pixels(px));
    r->ScriptInicial = LarguraEMargens;
    return r;
}

}  // namespace

// A LARGURA_PAG of 58 gives a page 58 wide, while a value that reads as zero or less falls back to
// 75. The width is assigned on each run, so one left from an earlier run does not persist. The
// margins are then applied to a page whose width is already final.
void LarguraEMargens(TRelatorio& r) {
    const double largura = danfe::layout::ValorTexto(r.Variavel("LARGURA_PAG"));
    r.LarguraPagina = largura > 0 ? largura : 75;
    AplicarMargensVariaveis(r);
}

std::unique_ptr<TRelatorio> CriarComprovanteTEF() { return ComprovanteTEFCom("ComprovanteTEF", 6, 1.5, 13); }

std::unique_ptr<TRelatorio> CriarComprovanteTEFEconomico() {
    return ComprovanteTEFCom("ComprovanteTEFEconomico", 3, 3, 11);
}

// Same margins and font as ComprovanteTEF, but its script applies only the margins, so LARGURA_PAG
// has no effect and the page stays 75 wide.
std::unique_ptr<TRelatorio> CriarComprovanteTEFSimples() {
    auto r = TextoCorrido("frxReport1", 75, 6, 1.5, "TEF", "Comprovante", Fonte::Pixels(13));
    r->ScriptInicial = AplicarMargensVariaveis;
    return r;
}

std::unique_ptr<TRelatorio> CriarCupomVinculado() {
    // Lucida Sans Typewriter is not among the engine's faces: a fixed-pitch
    // look is not needed for the coupon's text, so Arial takes its place.
    auto r = TextoCorrido("CupomVinculado", 73, 6, 2, "Cupom", "Dados", Fonte::Pixels(9));
    r->AdicionarVariavel(" cupom", "''");
    r->AdicionarVariavel("dados", "''");
    r->ScriptInicial = AplicarMargensVariaveis;
    return r;
}

// Both margins are zero at this point, so the layout is computed on the full 70. The variable
// margins come later, in the start script, and the coordinates below do not take them into
// account.
std::unique_ptr<TRelatorio> CriarComprovanteTroca() {
    auto r = Novo("ComprovanteTroca", 70, 0, 0);
    const double w = Util(*r);
    const Fonte f = Fonte::Pixels(11, false, Familia::ArialNarrow);
    const double h = 4.2;
    TBanda filial = Banda("Filial", "Filial", 0);
    double y = 0;
    filial.Adicionar(Memo(0, y, w, h, "[RazaoSocial]", f));
    y += h;
    filial.Adicionar(Memo(0, y, 12, h, "CNPJ:", f));
    filial.Adicionar(Memo(12, y, w - 12, h, "[CNPJ]", f));
    y += h;
    filial.Adicionar(Memo(0, y, 26, h, "Inscrição Estadual:", f));
    filial.Adicionar(Memo(26, y, w - 26, h, "[InscEst]", f));
    y += h;
    // Three rows of 4.2 make this band 12.6 high; a row added above has to advance y before this
    // assignment.
    filial.Altura = y;
    r->Adicionar(std::move(filial));
    // A band of its own, so that a branch without the registration shows no blank line.
    TBanda im = Banda("InscricaoMunicipal", "Filial", h);
    im.Adicionar(Memo(0, 0, w, h, "Inscrição Municipal: [InscMun]", f));
    r->Adicionar(std::move(im));

    // The earlier band was moved into the report, so the variable gets a new band before it is
    // used again, and y restarts because coordinates are relative to the band.
    filial = Banda("FilialEndereco", "Filial", 0);
    y = 0;
    filial.Adicionar(Crescente(Memo(0, y, w, h, "[Endereco]", f)));
    y += h + 1;
    filial.Adicionar(Regra(y, w));
    // The title sits between two rules: with the first at 5.2, it runs from 5.7 to 10.7 and the
    // second rule falls at 11.2.
    filial.Adicionar(Memo(0, y + 0.5, w, 5, "DOCUMENTO DE TROCA", Fonte::Pixels(13, true), AlinhamentoH::Centro));
    y += 6;
    filial.Adicionar(Regra(y, w));
    y += 0.5;
    filial.Adicionar(Memo(0, y, 26, h, "DATA DA VENDA :", f));
    // No field is bound here: the text is empty, and the last argument is what tells this memo
    // apart. The document number, the series and the footer's PrazoTroca memo are marked the same
    // way, so those spellings, "sERIE" included, must be kept.
    filial.Adicionar(Memo(26, y, w - 26, h, "", f, AlinhamentoH::Esquerda, "DataVenda"));
    y += h;
    filial.Adicionar(Memo(0, y, 30, h, "DOCUMENTO FISCAL :", f));
    filial.Adicionar(Memo(30, y, 16, h, "", f, AlinhamentoH::Esquerda, "DocumentoFiscal"));
    filial.Adicionar(Memo(46, y, 14, h, "SÉRIE :", f));
    filial.Adicionar(Memo(60, y, w - 60, h, "", f, AlinhamentoH::Esquerda, "sERIE"));
    y += h;
    filial.Altura = y;
    // The columns begin at 0, 9, 42 and 50, and the last takes the remaining 20. The item band
    // repeats these positions by hand, so a change to one must be made in the other. The lower
    // rule at 5.0 still fits in the height of 5.2.
    TBanda cab = Banda("CabecalhoItens", "", h + 1);
    cab.Adicionar(Regra(0, w));
    cab.Adicionar(Memo(0, 0.4, 9, h, "Item", f));
    cab.Adicionar(Memo(9, 0.4, 33, h, "Descrição", f));
    cab.Adicionar(Memo(42, 0.4, 8, h, "Un", f, AlinhamentoH::Centro));
    cab.Adicionar(Memo(50, 0.4, w - 50, h, "Qtde", f, AlinhamentoH::Direita));
    cab.Adicionar(Regra(h + 0.8, w));
    // The column heading hangs from the address band as a child instead of being a band of the
    // report, and must be attached before its parent is moved.
    filial.Filhas.push_back(std::move(cab));
    r->Adicionar(std::move(filial));

    // Each item takes two rows: the description has the first from 9 to the right edge, and the
    // unit and quantity sit on the second under their headings. That gives long descriptions 61 of
    // width instead of the heading's 33.
    TBanda itens = Banda("ItensVenda", "ItensVenda", 2 * h);
    itens.Adicionar(Memo(0, 0, 9, h, "[Item]", f));
    itens.Adicionar(Crescente(Memo(9, 0, w - 9, h, "[Descricao]", f)));
    itens.Adicionar(Memo(42, h, 8, h, "[Unidade]", f, AlinhamentoH::Centro));
    itens.Adicionar(Memo(50, h, w - 50, h, "[Quantidade]", f, AlinhamentoH::Direita));
    r->Adicionar(std::move(itens));

    TBanda rodape = Banda("Rodape", "", h + 2);
    rodape.Adicionar(Regra(0.5, w));
    rodape.Adicionar(Memo(0, 1, w, h, "DOCUMENTO FISCAL :", f, AlinhamentoH::Esquerda, "PrazoTroca"));
    rodape.Adicionar(Regra(h + 1.5, w));
    r->Adicionar(std::move(rodape));

    // The municipal registration band shows only when the Filial data set exists and its InscMun
    // is not empty; a missing data set hides the band.
    r->ScriptInicial = [](TRelatorio& rel) {
        AplicarMargensVariaveis(rel);
        const TDataSet* filialDs = rel.DataSet("Filial");
        if (TBanda* im = rel.Banda("InscricaoMunicipal"))
            im->Visivel = filialDs && !filialDs->Valor("InscMun").empty();
    };
    return r;
}

// The usable width is 75 - 2.5 - 1 = 71.5. The script applies margins only, so the page width is
// fixed.
std::unique_ptr<TRelatorio> CriarComprovanteTrocaItens() {
    auto r = TextoCorrido("ComprovanteTrocaItens", 75, 2.5, 1, "ComprovanteTrocaItens", "Comprovante",
                          Fonte::Pixels(13, true));
    r->ScriptInicial = AplicarMargensVariaveis;
    return r;
}

std::unique_ptr<TRelatorio> CriarComprovanteCartDigital() {
    auto r = Novo("ComprovanteCartDigital", 75, 0, 2.1);
    const double w = Util(*r);
    const Fonte f = Fonte::Pixels(11, false, Familia::ArialNarrow);
    const Fonte fb = Fonte::Pixels(11, true, Familia::ArialNarrow);
    const double h = 4.2;
    // This one string binds the bands and qualifies the operator fields in the footer, so both
    // follow if it changes.
    const char* ds = "ComprovantaCartDig";

    TBanda titulo = Banda("Cabecalho", "", 6);
    titulo.Adicionar(Crescente(Memo(0, 0, w, 5, "Comprovante de movimentação com Carteira Digital",
                                    Fonte::Pixels(12, true, Familia::ArialNarrow), AlinhamentoH::Centro)));
    r->Adicionar(std::move(titulo));

    TBanda reimp = Banda("Reimpressao", ds, h);
    reimp.Visivel = false;  // shown for a reprint
    reimp.Adicionar(Memo(0, 0, w, h, "*** REIMPRESSÃO ***", fb, AlinhamentoH::Centro));
    r->Adicionar(std::move(reimp));

    TBanda dados = Banda("Movimento", ds, 0);
    double y = 0;
    // Adds one caption and value row and moves y down. It holds dados and y by reference, so its
    // calls must come before the band is moved into the report. With a usable width of 72.9 the
    // value gets 32.9.
    auto par = [&](const char* rotulo, const std::string& campo) {
        dados.Adicionar(Memo(0, y, kRotuloCarteira, h, rotulo, f));
        dados.Adicionar(Memo(kRotuloCarteira, y, w - kRotuloCarteira, h, campo, f));
        y += h;
    };
    par("Tipo de movimentação:", "[TIPOMOVIMENTO]");
    par("Carteira digital:", "[CARTEIRADIGITAL]");
    par("Filial:", "[CODEMPRESA]-[EMPRESA]");
    // The sale's document and series, then its time and value, two columns
    // a row: four do not fit a narrow roll.
    const char* rot[] = {"Doc. de venda", "Série", "Data/Hora", "Valor"};
    const char* val[] = {"[NUMERODOCTO]", "[SERIE]", "[DATA]", "[VALOR]"};
    // Even indexes go left and odd ones right, with each value one row below its caption. y
    // advances only after the right-hand cell, by 8.4, so both cells of a pair share the same top.
    // Only the last pair, the amount, is right-aligned and has DuasCasas set.
    for (int i = 0; i < 4; ++i) {
        const double x = i % 2 == 0 ? 0 : w / 2;
        const AlinhamentoH a = i == 3 ? AlinhamentoH::Direita : AlinhamentoH::Esquerda;
        dados.Adicionar(Memo(x, y, w / 2, h, rot[i], fb, a));
        TObjeto v = Memo(x, y + h, w / 2, h, val[i], f, a);
        v.DuasCasas = i == 3;
        dados.Adicionar(v);
        if (i % 2 == 1) y += 2 * h;
    }
    par("Banco:", "[BANCO]");
    par("Agência:", "[AGENCIA]");
    par("Conta:", "[CONTA]");
    par("Cliente:", "[CODCLIENTE]-[CLIENTE]");
    // Three rows, two double rows and four more rows add up to 12.6 + 16.8 + 16.8 = 46.2.
    dados.Altura = y;
    r->Adicionar(std::move(dados));

    TBanda rodape = Banda("Rodape", "", 3 * h);
    rodape.Adicionar(Memo(0, 0, kRotuloCarteira, h, "Operador:", f));
    // The footer band has no data set of its own, so its fields carry the data set's name, unlike
    // the bare names in the bands above.
    rodape.Adicionar(Memo(kRotuloCarteira, 0, w - kRotuloCarteira, h,
                          std::string("[") + ds + ".CODOPERADOR]-[" + ds + ".OPERADOR]", f));
    rodape.Adicionar(Crescente(Memo(0, h, w, h, "Confirme a movimentação do valor com o seu banco", fb,
                                    AlinhamentoH::Centro)));
    r->Adicionar(std::move(rodape));
    r->ScriptInicial = LarguraEMargens;
    return r;
}

std::unique_ptr<TRelatorio> CriarDANFSE() {
    auto r = Novo("DANFSE", 75, 0, 2.1);
    const double w = Util(*r);
    const Fonte f = Fonte::Pixels(9);
    const Fonte fb = Fonte::Pixels(9, true);
    const double h = 3.4;

    // Makes the cancellation mark at a given height. It is used in two bands, and the start script
    // decides whether it shows.
    auto marca = [&](double y) {
        TObjeto o = danfe::layout::MarcaDaguaCancelado(y, w);
        o.Texto = "CANCELADA";
        o.fonte = Fonte::Pixels(40, true, Familia::TimesNewRoman);
        o.fonte.cor = 0xFF0000;
        return o;
    };
    // Stacks one growing memo per text and leaves y below the last one, so calls can be chained.
    // Five texts from 0 end at 17, which gives the first band a height of 18 with its extra 1.
    auto linhas = [&](TBanda& b, double& y, std::initializer_list<std::string> textos, Fonte fonte) {
        for (const std::string& t : textos) {
            b.Adicionar(Crescente(Memo(0, y, w, h, t, fonte)));
            y += h;
        }
    };

    TBanda nota = Banda("InfoNotaCabecalho", "InfoNota", 0);
    double y = 0;
    linhas(nota, y,
           {"Número NFS-e: [NumeroNfse]", "Data e Hora de Emissão: [DataHoraEmissao]",
            "Cod. Verificação: [CodigoVerificacao]", "Número interno: [NumNota]", "Série: [Serie]"},
           f);
    nota.Altura = y + 1;
    r->Adicionar(std::move(nota));

    TBanda reimp = Banda("Reimpressao", "InfoNota", h + 1);
    reimp.Visivel = false;  // shown for a reprint
    reimp.Adicionar(Memo(0, 0, w, h, "*** REIMPRESSÃO ***", fb, AlinhamentoH::Centro));
    reimp.Adicionar(marca(0));
    r->Adicionar(std::move(reimp));

    TBanda filial = Banda("Filial", "Filial", 0);
    y = 0;
    filial.Adicionar(Regra(0, w));
    filial.Adicionar(Memo(0, 0.5, w, h, "PRESTADOR DE SERVIÇOS", fb, AlinhamentoH::Centro));
    y = h + 1;
    // The logo is centred by hand: (72.9 - 22) / 2 puts it 25.45 from the left. The next step of
    // 16 covers its height of 15 and a gap of 1.
    filial.Adicionar(danfe::layout::Figura("LogoEmpresa", (w - 22) / 2, y, 22, 15));
    y += 16;
    linhas(filial, y,
           {"CNPJ: [CNPJ]", "Razão Social: [RazaoSocial]", "Insc. Municipal: [InscMun]",
            "Endereço: [EnderecoCompleto]", "Município: [Cidade]", "UF: [Estado]"},
           f);
    filial.Altura = y + 1;
    r->Adicionar(std::move(filial));

    TBanda cliente = Banda("Cliente", "Cliente", 0);
    cliente.Adicionar(Regra(0, w));
    cliente.Adicionar(Memo(0, 0.5, w, h, "TOMADOR DE SERVIÇOS", fb, AlinhamentoH::Centro));
    y = h + 1;
    linhas(cliente, y,
           {"Razão Social: [Codigo] - [RazaoSocial]", "CPF/CNPJ: [CpfCnpj]",
            "Endereço: [Endereco], [Numero] [Complemento]-[Bairro]-CEP: [Cep]", "Município: [Cidade]",
            "UF: [Estado]", "E-mail: [Email]"},
           f);
    cliente.Altura = y + 1;
    r->Adicionar(std::move(cliente));

    // A second band over InfoNota, apart from the heading one so that the provider and customer
    // can come between them. Here y carries on through every block, from 4.4 after the title to
    // 41.8 after the last line.
    TBanda servicos = Banda("InfoNotaServicos", "InfoNota", 0);
    servicos.Adicionar(Regra(0, w));
    servicos.Adicionar(Memo(0, 0.5, w, h, "DISCRIMINAÇÃO DOS SERVIÇOS", fb, AlinhamentoH::Centro));
    y = h + 1;
    servicos.Adicionar(marca(y));
    linhas(servicos, y, {"[DescricaoServico]"}, f);
    TObjeto total = Crescente(Memo(0, y, w, h, "VALOR TOTAL DA NOTA = [ValorTotalNota]", fb));
    servicos.Adicionar(total);
    y += h;
    linhas(servicos, y,
           {"Subitem Lista de Serviços / Descrição:", "[CodigoListaServico] - [DescricaoAtividade]"}, f);
    // Draws a row of captions with a row of values under it, in equal columns: three are 24.3
    // wide, five are 14.58. The width comes from the number of captions alone, so both lists must
    // have the same length or the values lose their columns.
    auto colunas = [&](std::initializer_list<const char*> rotulos, std::initializer_list<const char*> campos) {
        const double n = static_cast<double>(rotulos.size());
        double x = 0;
        for (const char* t : rotulos) {
            servicos.Adicionar(Memo(x, y, w / n, h, t, fb, AlinhamentoH::Centro));
            x += w / n;
        }
        x = 0;
        for (const char* c : campos) {
            servicos.Adicionar(Memo(x, y + h, w / n, h, c, f, AlinhamentoH::Centro));
            x += w / n;
        }
        y += 2 * h;
    };
    colunas({"Base de cálculo", "Alíquota", "Valor do ISS"}, {"[BaseISS]", "[AliquotaISS]", "[TotalISS]"});
    servicos.Adicionar(Memo(0, y, w, h, "RETENÇÕES DE TRIBUTOS", fb, AlinhamentoH::Centro));
    y += h;
    colunas({"PIS", "COFINS", "CSLL", "IRRF", "INSS"},
            {"[ValorPIS]", "[ValorCofins]", "[ValorCSLL]", "[ValorIRRF]", "[ValorINSS]"});
    linhas(servicos, y, {"RETENÇÕES FEDERAIS = [Retencoes]", "ISS RETIDO NA FONTE = [ValorISSRetido]"}, f);
    servicos.Altura = y + 1;
    r->Adicionar(std::move(servicos));

    // The heading is a band without a data set, which keeps it apart from the payment rows in the
    // band below.
    TBanda cabPagto = Banda("CabecalhoPagamentos", "", h + 1);
    cabPagto.Adicionar(Regra(0, w));
    cabPagto.Adicionar(Memo(0, 0.5, w, h, "FORMAS DE PAGAMENTOS (R$)", fb, AlinhamentoH::Centro));
    r->Adicionar(std::move(cabPagto));
    TBanda pagto = Banda("FormasPagto", "FormasPagto", h);
    pagto.Adicionar(Memo(0, 0, w / 2, h, "[FormaPagamento]", f));
    pagto.Adicionar(Memo(w / 2, 0, w / 2, h, "[ValorPago]", f, AlinhamentoH::Direita));
    r->Adicionar(std::move(pagto));

    // Unlike LarguraEMargens, a LARGURA_PAG of zero or less leaves the current width alone, which
    // is 75 as built. The marks show only when Cancelado is exactly "S"; without InfoNota they are
    // hidden. Visibility is assigned both ways, so a cancelled note leaves no mark on a later run.
    // The loop covers objects placed directly in the report's bands, not those in Filhas.
    r->ScriptInicial = [](TRelatorio& rel) {
        const double largura = danfe::layout::ValorTexto(rel.Variavel("LARGURA_PAG"));
        if (largura > 0) rel.LarguraPagina = largura;
        AplicarMargensVariaveis(rel);
        const TDataSet* info = rel.DataSet("InfoNota");
        const bool cancelada = info && info->Valor("Cancelado") == "S";
        for (TBanda& b : rel.Bandas)
            for (TObjeto& o : b.Objetos)
                if (o.Tipo == TipoObjeto::MarcaDagua) o.Visivel = cancelada;
    };
    return r;
}

// The caller owns the returned reports. A new layout has to be added to this list to be returned
// and to go through TextosCrescem, which the individual functions do not call; a report built by
// calling one of them directly lacks that step.
std::vector<std::unique_ptr<TRelatorio>> CriarLayoutsRecibos() {
    std::vector<std::unique_ptr<TRelatorio>> v;
    v.push_back(CriarComprovanteTEF());
    v.push_back(CriarComprovanteTEFEconomico());
    v.push_back(CriarComprovanteTEFSimples());
    v.push_back(CriarCupomVinculado());
    v.push_back(CriarComprovanteTroca());
    v.push_back(CriarComprovanteTrocaItens());
    v.push_back(CriarComprovanteCartDigital());
    v.push_back(CriarDANFSE());
    for (auto& r : v) danfe::layout::TextosCrescem(*r);
    return v;
}

}  // namespace devices::relatorios
