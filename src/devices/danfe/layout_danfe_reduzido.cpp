// DanfeReduzido: the shorter DANFE layout, in Arial Narrow; also the body of
// DanfeRedCen, which differs only in the details its variant names.
#include "devices/danfe/layout_comum.h"
#include "devices/danfe/layouts_danfe.h"

namespace devices::danfe {

using namespace layout;

// Builds both reduced reports from the values in v. The content width depends on the margins: 75 -
// 3 - 3 = 69 for DanfeReduzido and 75 - 8.5 - 4.2 = 62.3 for DanfeRedCen. A change here shows in
// both, so check positions against the narrower one.
std::unique_ptr<TRelatorio> layout::CriarLayoutReduzido(const VarianteReduzida& v) {
    auto r = std::make_unique<TRelatorio>(v.nome);
    r->LarguraPagina = 75;
    r->margens = {v.margemEsquerda, v.margemDireita, 0, 0};
    const double W = 75 - v.margemEsquerda - v.margemDireita;
    const auto N = Familia::ArialNarrow;
    const Fonte f11 = Fonte::Pixels(11, false, N), n11 = Fonte::Pixels(11, true, N);
    const Fonte f9 = Fonte::Pixels(9, false, N), f12 = Fonte::Pixels(12, false, N);
    const Fonte n8 = Fonte::Pixels(8, true, N), n12 = Fonte::Pixels(12, true, N), n13 = Fonte::Pixels(13, true, N);
    const auto C = AlinhamentoH::Centro, D = AlinhamentoH::Direita, E = AlinhamentoH::Esquerda;
    const double L = kLinha11;

    {
        // Five 4 mm lines plus 0.6 make 20.6. The rule at 16.2 parts the branch data from the
        // document title, which runs from 16.5 to 20.5.
        TBanda b = Banda("DadosEmitente", "Filial", 5 * L + 0.6);
        b.Adicionar(Crescente(Memo(0, 0, W, L, "[RazaoSocial]", n11, C)));
        b.Adicionar(Memo(0, L, W / 2, L, "I.E.: [InscEst]", f11));
        // The two registrations share a line, half the width each. When the start script hides
        // this memo, the state registration on the left stays where it is.
        b.Adicionar(Memo(W / 2, L, W / 2, L, "I.M.: [InscMun]", f11, E, "MunicipioFilial"));
        b.Adicionar(Memo(0, 2 * L, W, L, "CNPJ: [CNPJ]", f11));
        b.Adicionar(Crescente(Memo(0, 3 * L, W, L, "[Endereco], [Cidade]", f11)));
        b.Adicionar(Regra(4 * L + 0.2, W));
        b.Adicionar(Crescente(Memo(0, 4 * L + 0.5, W, L, "Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica",
                                   f11, C)));
        r->Adicionar(std::move(b));
    }
    {
        // The memo and the band are separate components. The start script at the end of this
        // function hides the band when its memo is hidden.
        TBanda b = Banda("BandaContingencia", "Filial", 2 * 4.2);
        b.Adicionar(Memo(0, 0, W, 8.4, "EMITIDA EM MODO DE CONTINGÊNCIA \nDeve ser autorizado em até 24 horas", n12, C,
                         "Contingencia"));
        r->Adicionar(std::move(b));
    }
    {
        TBanda b = Banda("BandaHomologacao", "Filial", 3.5);
        b.Adicionar(Memo(0, 0.2, W, 3.2, "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO-SEM VALOR FISCAL", n8, C, "Homologacao"));
        r->Adicionar(std::move(b));
    }
    // The unit price's column holds four decimals ("9999,9999").
    const double xVt = W - 14, wVt = 14, xVu = W - 28, wVu = 14, xUn = W - 34, wUn = 6, xQt = W - 47, wQt = 13;
    {
        // The columns are counted back from the right edge, so the values stay at the margin
        // whatever W is. The quantity starts at 69 - 47 = 22 in one report and at 62.3 - 47 = 15.3
        // in the other.
        TBanda b = Banda("CabecalhoItens", "Filial", L + 1.2);
        b.Adicionar(Regra(0.3, W));
        b.Adicionar(Memo(0, 0.6, 6, L, "Item", f11, E, "lblItemProd"));
        b.Adicionar(Memo(6, 0.6, 8, L, "Cód.", f11, E, "lblCodProd"));
        // The caption's box runs from 14 to 28. In the narrower report the quantity's box runs
        // from 15.3 to 28.3, so both captions share almost the same space, one aligned left and
        // the other right; longer texts would meet there.
        b.Adicionar(Memo(14, 0.6, 14, L, v.rotuloDescricao, f11, E, "lblDescProd"));
        b.Adicionar(Memo(xQt, 0.6, wQt, L, v.rotuloQuantidade, f11, D, "lblQtdeProd"));
        b.Adicionar(Memo(xUn, 0.6, wUn, L, "Un.", f11, D, "lblUndProd"));
        b.Adicionar(Memo(xVu, 0.6, wVu, L, "Vl. Unit.", f11, D, "lblVlrUnitProd"));
        b.Adicionar(Memo(xVt, 0.6, wVt, L, "Vl. Total", f11, D, "lblVlrTotalProd"));
        b.Adicionar(Regra(0.8 + L, W));
        // Starts at 5.2, the height of this band, so it falls on the items.
        b.Adicionar(MarcaDaguaCancelado(1.2 + L, W));
        r->Adicionar(std::move(b));
    }
    {
        TBanda b = Banda("Itens", "ItensVenda", 2 * L);
        b.Adicionar(Memo(0, 0, 6, L, "[Item]", f11));
        b.Adicionar(Crescente(Memo(6, 0, W - 6, L, "[Descricao]", f11)));
        b.Adicionar(Memo(xQt, L, wQt, L, "[Quantidade]", f11, D));
        b.Adicionar(Memo(xUn, L, wUn, L, "[Unidade]", f11, C));
        b.Adicionar(Memo(xVu, L, wVu, L, "[VlrUnitario]", f11, D));
        b.Adicionar(Memo(xVt, L, wVt, L, "[VlrTotal]", f11, D));
        r->Adicionar(std::move(b));
    }
    const double xV = 40, wV = W - 40;
    // Builds one line of the totals: 4.6 mm high with a rule above it, 4 mm without. It returns
    // the band so that the caller can still add to it, as the amount payable does.
    auto total = [&](const char* nome, const char* rotulo, const char* valor, bool regra) {
        TBanda b = Banda(nome, "InfoNota", L + (regra ? 0.6 : 0));
        const double y = regra ? 0.6 : 0;
        if (regra) b.Adicionar(Regra(0.3, W));
        b.Adicionar(Memo(0, y, xV, L, rotulo, f11));
        b.Adicionar(Memo(xV, y, wV, L, valor, f11, D));
        return b;
    };
    r->Adicionar(total("BandaTotal", "VALOR TOTAL R$", "[ValorTotalNota]", true));
    // The start script hides this band and the next by their names when the amount is zero. The
    // freight band is not among those it hides.
    r->Adicionar(total("BandaDesconto", "VALOR DESCONTO R$", "[Desconto]", false));
    r->Adicionar(total("BandaAcrescimo", "VALOR ACRÉSCIMO R$", "[Acrescimo]", false));
    r->Adicionar(total("BandaFrete", "VALOR FRETE R$", "[Frete]", false));
    {
        TBanda b = total("BandaAPagar", "VALOR A PAGAR R$", "[ValorPagar]", false);
        // Doubled to 8 mm because the payment headings are added as a second line at y = L, under
        // the amount payable.
        b.Altura = 2 * L;
        b.Adicionar(Memo(0, L, xV, L, "FORMA DE PAGAMENTO", f11));
        // Aligned left, the heading starts at 40, where the value column starts. Aligned right, it
        // starts at 30 and in DanfeReduzido is 29 + 10 = 39 wide, ending at 69 with the values.
        b.Adicionar(Memo(v.alinhamentoValorPago == E ? xV : xV - 10, L, wV + 10, L, "VALOR PAGO (R$)", f11,
                         v.alinhamentoValorPago));
        r->Adicionar(std::move(b));
    }
    {
        TBanda b = Banda("Pagamentos", "FormasPagto", L);
        b.Adicionar(Memo(0, 0, xV, L, "[FormaPagamento]", f11));
        b.Adicionar(Memo(xV, 0, wV, L, "[ValorPago]", f11, D));
        r->Adicionar(std::move(b));
    }
    {
        // Height is 7 * 4 + 0.8 = 28.8; the seventh line starts at 24.6 and ends at 28.6.
        TBanda b = Banda("ChaveAcesso", "InfoNota", 7 * L + 0.8);
        b.Adicionar(Regra(0.3, W));
        b.Adicionar(Memo(0, 0.6, W, L, "Consulte pela chave de acesso em:", f11, C));
        TObjeto endereco = Crescente(Memo(0, 0.6 + L, W, L, "[LinkConsultaChaveAcesso]", f12, C));
        endereco.QuebraPalavras = v.quebraEndereco;
        b.Adicionar(std::move(endereco));
        b.Adicionar(Memo(0, 0.6 + 2 * L, W, L, "CHAVE DE ACESSO", f11, C));
        b.Adicionar(Crescente(Memo(0, 0.6 + 3 * L, W, L, "[ChaveAcesso]", f9, C)));
        // A std::string is needed because two character literals or pointers cannot be joined with
        // +. With one space the line reads "Número:[NumNota] Série:[Serie]
        // Emissão:[DataHoraEmissao] ".
        const std::string s = v.separadorNumero;
        b.Adicionar(Crescente(Memo(0, 0.6 + 4 * L, W, L,
                                   "Número:[NumNota]" + s + "Série:[Serie]" + s + "Emissão:[DataHoraEmissao] ", f11)));
        // Protocol and authorization date share this memo, so hiding it by name removes both.
        b.Adicionar(Crescente(Memo(0, 0.6 + 5 * L, W, L,
                                   "Protoc. Autoriz.:[ProtocoloAutorizacao]  [DataHoraProtocolo]", f11, E,
                                   "InfoNotaProtocoloAutorizacao")));
        b.Adicionar(Crescente(Memo(0, 0.6 + 6 * L, W, L, "[CPFCNPJConsumidor]", f11, C, "InfoNotaCPFCNPJConsumidor")));
        r->Adicionar(std::move(b));
    }
    {
        TBanda b = Banda("QRCodeNota", "InfoNota", L + 38 + L);
        b.Adicionar(Memo(0, 0, W, L, "Via Consumidor", f11, C, "ViaDanfe"));
        // Centred in either width: (69 - 45) / 2 = 12 mm or (62.3 - 45) / 2 = 8.65 mm at the
        // sides. It ends at 4.5 + 37 = 41.5, just above the tax text at 42.
        b.Adicionar(Figura("QRCode", (W - 45) / 2, L + 0.5, 45, 37, TipoObjeto::QRCode));
        b.Adicionar(Crescente(Memo(0, L + 38, W, L, "[ValorAproxImpostos]", f11)));
        // These three memos print nothing. They carry names that the other layouts give to the
        // authorization captions and date, so a lookup by those names finds an object here as
        // well.
        b.Adicionar(Memo(0, 0, 1, 1, "", f11, E, "lblProtocoloAutorizacao"));
        b.Adicionar(Memo(0, 0, 1, 1, "", f11, E, "lblDataAutorizacao"));
        b.Adicionar(Memo(0, 0, 1, 1, "", f11, E, "InfoNotaDataHoraProtocolo"));
        r->Adicionar(std::move(b));
    }
    {
        TBanda b = Banda("MensagemContribuinte", "InfoNota", L);
        b.Adicionar(Crescente(Memo(0, 0, W, L, "[MsgInteresseContribuinte]", f11)));
        r->Adicionar(std::move(b));
    }
    {
        // Height is 8.4 + 4.6 + 1.6 = 14.6; the last line ends at 9 + 4.6 = 13.6 and the closing
        // rule lies at 13.9.
        TBanda b = Banda("Contingencia2", "InfoNota", 2 * 4.2 + 4.6 + 1.6);
        b.Adicionar(Regra(0.3, W));
        b.Adicionar(Memo(0, 0.6, W, 4.2, "EMITIDA EM MODO DE CONTINGÊNCIA ", n12, C));
        b.Adicionar(Memo(0, 4.8, W, 4.2, "Deve ser autorizado em até 24 horas", n12, C));
        b.Adicionar(Memo(0, 9, W, 4.6, "Pendente de autorização", n13, C));
        b.Adicionar(Regra(13.9, W));
        r->Adicionar(std::move(b));
    }

    r->ScriptInicial = [](TRelatorio& rel) {
        // The false keeps the page at 75 mm whatever LARGURA_PAG holds. The margins are still
        // taken from their variables.
        ScriptInicialDanfe(rel, false, "MunicipioFilial");
        // What the page script hides before the bands print.
        const TObjeto* contingencia = rel.Objeto("Contingencia");
        // The memo's visibility is read once, when this script runs, so it must be set before
        // then. If the memo is missing, the band is hidden.
        if (TBanda* b = rel.Banda("BandaContingencia")) b->Visivel = contingencia && contingencia->Visivel;
        const TDataSet* info = rel.DataSet("InfoNota");
        // "0,00", an empty text or one that is no number reads as 0 and hides the band, as does a
        // missing InfoNota; "1,50" shows it. The surcharge below follows the same rule.
        if (TBanda* b = rel.Banda("BandaDesconto")) b->Visivel = info && ValorTexto(info->Valor("Desconto")) != 0;
        if (TBanda* b = rel.Banda("BandaAcrescimo")) b->Visivel = info && ValorTexto(info->Valor("Acrescimo")) != 0;
    };
    return r;
}

std::unique_ptr<TRelatorio> CriarLayoutDanfeReduzido() {
    // Equal margins of 3 mm, full captions, one space between the parts of the number line, the
    // payment heading aligned right, and the address broken at words.
    return CriarLayoutReduzido({"DanfeReduzido", 3, 3, "Descrição", "Qtde", " ", AlinhamentoH::Direita, true});
}

}  // namespace devices::danfe
