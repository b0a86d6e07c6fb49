// DANFE: the full layout, the one of every DANFE PDF e-mailed to consumers.
#include "devices/danfe/layout_comum.h"
#include "devices/danfe/layouts_danfe.h"

namespace devices::danfe {

using namespace layout;

// Bands are added from the top of the receipt down, and objects are placed in millimetres from the
// top left of their band. W, the width left between the margins, is 75 - 2.1 = 72.9. It and the
// columns are worked out once, here; the start script may change the page width later, but it does
// not recompute them.
std::unique_ptr<TRelatorio> CriarLayoutDanfe() {
    auto r = std::make_unique<TRelatorio>("DANFE");
    r->LarguraPagina = 75;
    r->margens = {0, 2.1, 0, 0};
    const double W = 75 - 2.1;
    const Fonte f9 = Fonte::Pixels(9), n9 = Fonte::Pixels(9, true), f8 = Fonte::Pixels(8), n8 = Fonte::Pixels(8, true);
    const Fonte n11 = Fonte::Pixels(11, true);
    const auto C = AlinhamentoH::Centro, D = AlinhamentoH::Direita;
    const double L = kLinha9;

    {
        TBanda b = Banda("DadosFilial", "Filial", 16);
        // The logo takes the first 22 mm, so the texts start at 23 and get 72.9 - 23 = 49.9 mm.
        // The logo ends at 0.5 + 15 = 15.5, inside the band's 16.
        b.Adicionar(Figura("LogoEmpresa", 0, 0.5, 22, 15));
        const double x = 23, w = W - 23;
        b.Adicionar(Crescente(Memo(x, 0.3, w, L, "[RazaoSocial]", n9)));
        b.Adicionar(Memo(x, 0.3 + L, w, L, "CNPJ: [CNPJ]", f9));
        b.Adicionar(Memo(x, 0.3 + 2 * L, w, L, "I. E.: [InscEst]", f9));
        b.Adicionar(Crescente(Memo(x, 0.3 + 3 * L, w, L, "[EnderecoCompleto]", f9)));
        r->Adicionar(std::move(b));
    }
    {
        // The registration has a band of its own because the start script looks up this name and
        // hides what it finds when the branch has no InscMun. Here that is the whole band, not
        // just a text within one. Keep the name equal to the one passed at the end of this
        // function.
        TBanda b = Banda("MunicipioFilial", "Filial", L);
        b.Adicionar(Memo(23, 0, W - 23, L, "I. M.: [InscMun]", f9));
        r->Adicionar(std::move(b));
    }
    {
        TBanda b = Banda("DANFENaoAprovCredICMS", "Filial", 1 + 3 * L);
        b.Adicionar(Regra(0.4, W));
        b.Adicionar(Crescente(Memo(
            0, 0.8, W, 2 * L, "DANFE NFC-e - Documento Auxiliar da Nota Fiscal Eletrônica para Consumidor Final", f9, C)));
        b.Adicionar(Memo(0, 0.8 + 2 * L, W, L, "Não permite aproveitamento de crédito ICMS", n9, C));
        r->Adicionar(std::move(b));
    }
    {
        // Height is 2 * 3.2 + 0.6 = 7: the two lines run from 0.3 to 6.7. The start script does
        // not change this band's visibility.
        TBanda b = Banda("ModoContingencia", "Filial", 2 * L + 0.6);
        b.Adicionar(Memo(0, 0.3, W, L, "EMITIDA EM MODO DE CONTINGÊNCIA ", n9, C));
        b.Adicionar(Memo(0, 0.3 + L, W, L, "Deve ser autorizado em até 24 horas", n9, C));
        r->Adicionar(std::move(b));
    }
    {
        TBanda b = Banda("AmbienteHomologacao", "Filial", 3.4);
        b.Adicionar(Memo(0, 0.2, W, 3, "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO-SEM VALOR FISCAL", n8, C));
        r->Adicionar(std::move(b));
    }
    {
        TBanda b = Banda("Reimpressao", "InfoNota", L + 0.8);
        // Starts hidden, and the start script does not show it, so a reprint has to turn the band
        // on by its name.
        b.Visivel = false;
        b.Adicionar(Regra(0.3, W));
        b.Adicionar(Memo(0, 0.6, W, L, "*** REIMPRESSÃO ***", n9, C));
        r->Adicionar(std::move(b));
    }
    // Columns of the items.
    const double xQt = 24, wQt = 15, xUn = 39, wUn = 6, xVu = 45, wVu = 13.5, xVt = 58.5, wVt = W - 58.5;
    {
        // The empty data set name leaves this band tied to no rows. The columns meet edge to edge:
        // quantity 24 to 39, unit 39 to 45, unit price 45 to 58.5, total 58.5 to 72.9. The item
        // rows use the same constants, so captions and values move together.
        TBanda b = Banda("CabecalhoItens", "", L + 1.2);
        b.Adicionar(Regra(0.3, W));
        b.Adicionar(Memo(0, 0.6, 6, L, "Item", f9, AlinhamentoH::Esquerda, "lblItemProd"));
        b.Adicionar(Memo(6, 0.6, 8, L, "Cód.", f9, AlinhamentoH::Esquerda, "lblCodProd"));
        b.Adicionar(Memo(14, 0.6, 14, L, "Descrição", f9, AlinhamentoH::Esquerda, "lblDescProd"));
        b.Adicionar(Memo(xQt, 0.6, wQt, L, "Qtde", f9, D, "lblQtdeProd"));
        b.Adicionar(Memo(xUn, 0.6, wUn, L, "Un.", f9, D, "lblUndProd"));
        b.Adicionar(Memo(xVu, 0.6, wVu, L, "Vl. Unit.", f9, D, "lblVlrUnitProd"));
        b.Adicionar(Memo(xVt, 0.6, wVt, L, "Vl. Total", f9, D, "lblVlrTotalProd"));
        b.Adicionar(Regra(0.8 + L, W));
        // Its top, 3.2 + 1.2 = 4.4, equals the height of this band, so the 30 mm mark begins where
        // the items begin. The start script finds it by its name.
        b.Adicionar(MarcaDaguaCancelado(L + 1.2, W));
        r->Adicionar(std::move(b));
    }
    {
        // Each item takes two lines: number and description on the first, quantity, unit and
        // prices on the second, at y = L. The description may grow when it does not fit the 66.9
        // mm beside the number.
        TBanda b = Banda("MestreDetalheItens", "ItensVenda", 2 * L);
        b.Adicionar(Memo(0, 0, 6, L, "[Item]", f9));
        b.Adicionar(Crescente(Memo(6, 0, W - 6, L, "[Descricao]", f9)));
        b.Adicionar(Memo(xQt, L, wQt, L, "[Quantidade]", f9, D));
        b.Adicionar(Memo(xUn, L, wUn, L, "[Unidade]", f9, C));
        b.Adicionar(Memo(xVu, L, wVu, L, "[VlrUnitario]", f9, D));
        b.Adicionar(Memo(xVt, L, wVt, L, "[VlrTotal]", f9, D));
        TBanda desconto = Banda("ItensDesconto", "ItensVenda", L);
        // Decided for each item row: linha picks the row. A discount of "1,50" reads as 1.5 and
        // prints the line; "0,00", an empty text or a missing data set leaves it out.
        desconto.Condicao = [](const TRelatorio& rel, size_t linha) {
            const TDataSet* itens = rel.DataSet("ItensVenda");
            return itens && ValorTexto(itens->Valor(linha, "VlrDescontoItem")) > 0;
        };
        // The caption fills everything left of the unit price column and is aligned right, so it
        // ends beside the discount. The net value then falls under the item's total.
        desconto.Adicionar(Memo(0, 0, xVu, L, "Desconto (R$):", f9, D));
        desconto.Adicionar(Memo(xVu, 0, wVu, L, "- [VlrDescontoItem]", f9, D));
        desconto.Adicionar(Memo(xVt, 0, wVt, L, "[VlrLiquido]", f9, D));
        // As a child of the item band, the discount follows its own item instead of coming after
        // the whole list. Its objects and condition must be set before this move, which gives the
        // band away.
        b.Filhas.push_back(std::move(desconto));
        r->Adicionar(std::move(b));
    }
    // Holds no objects; it only leaves 1 mm between the items and the totals.
    r->Adicionar(Banda("RodapeItens", "", 1));
    const double xValor = 45, wValor = W - 45;
    // Builds one caption and value line of the totals. With a rule above, the text starts at 0.5
    // in a band of 3.8 mm; without one, at 0.1 in a band of 3.4. The value memo is added last, and
    // the freight line below relies on that order.
    auto linhaTotal = [&](const char* nome, const char* rotulo, const char* valor, bool negrito, bool regra) {
        TBanda b = Banda(nome, "InfoNota", L + (regra ? 0.6 : 0.2));
        const double y = regra ? 0.5 : 0.1;
        if (regra) b.Adicionar(Regra(0.2, W));
        b.Adicionar(Memo(0, y, xValor, L, rotulo, negrito ? n9 : f9));
        b.Adicionar(Memo(xValor, y, wValor, L, valor, negrito ? n9 : f9, D));
        return b;
    };
    r->Adicionar(linhaTotal("Total", "VALOR TOTAL R$", "[ValorTotalNota]", false, true));
    r->Adicionar(linhaTotal("TotalDesconto", "VALOR DESCONTO R$", "- [Desconto]", false, false));
    r->Adicionar(linhaTotal("TotalAcrescimo", "VALOR ACRÉSCIMO R$", "[Acrescimo]", false, false));
    {
        TBanda b = linhaTotal("TotalFrete", "VALOR FRETE R$", "[Frete]", false, false);
        // back() is the value memo, the last object linhaTotal adds. Anything added to the band
        // before this line would receive the setting instead.
        b.Objetos.back().DuasCasas = true;
        r->Adicionar(std::move(b));
    }
    r->Adicionar(linhaTotal("TotalAPagar", "VALOR A PAGAR R$", "[ValorPagar]", true, false));
    {
        TBanda b = Banda("FormaPagamento", "", L + 0.4);
        b.Adicionar(Memo(0, 0.3, xValor, L, "FORMA DE PAGAMENTO", f9));
        // The heading starts 10 mm before the value column, at 35, and is 37.9 wide, so it still
        // ends at 72.9 like the values below it.
        b.Adicionar(Memo(xValor - 10, 0.3, wValor + 10, L, "VALOR PAGO (R$)", f9, D));
        r->Adicionar(std::move(b));
    }
    {
        TBanda b = Banda("DetalhesFormaPagto", "FormasPagto", L);
        b.Adicionar(Memo(0, 0, xValor, L, "[FormaPagamento]", f9));
        b.Adicionar(Memo(xValor, 0, wValor, L, "[ValorPago]", f9, D));
        r->Adicionar(std::move(b));
    }
    r->Adicionar(Banda("RodaPeFormaPagto", "", 1));
    {
        TBanda b = Banda("InfoChaveAcesso", "", 0.8 + 4 * L);
        b.Adicionar(Regra(0.3, W));
        b.Adicionar(Memo(0, 0.6, W, L, "Consulte pela chave de acesso em:", f9, C));
        // This band names no data set, so its fields carry the data set's name in front, unlike
        // the plain field names of the bands tied to InfoNota.
        b.Adicionar(Crescente(Memo(0, 0.6 + L, W, L, "[InfoNota.LinkConsultaChaveAcesso]", f9, C)));
        b.Adicionar(Crescente(Memo(0, 0.6 + 2 * L, W, L, "[InfoNota.ChaveAcesso]", f9, C)));
        b.Adicionar(Memo(0, 0.6 + 3 * L, W, L, "Via Consumidor", f9, C, "ViaDanfe"));
        r->Adicionar(std::move(b));
    }
    {
        TBanda b = Banda("DetalhesNFCe", "InfoNota", 36);
        b.Adicionar(Regra(0.3, W));
        b.Adicionar(Memo(0, 0.8, 31, 3, "Consulta via leitor QR Code", f8, C));
        // The code sits in the left 31 mm, from 3.9 to 34.9 in a band of 36. The texts beside it
        // start at 32, which leaves a gap of 1 mm.
        b.Adicionar(Figura("QRCode", 0, 3.9, 31, 31, TipoObjeto::QRCode));
        const double x = 32, w = W - 32;
        // A long name grows the block; the number and what follows move down.
        TObjeto consumidor = Crescente(Memo(x, 0.8, w, 3 * L, "[CPFCNPJConsumidor]", f9, AlinhamentoH::Esquerda,
                                            "InfoNotaCPFCNPJConsumidor"));
        // Three lines are reserved, 0.8 to 10.4, and the note number starts at 1 + 9.6 = 10.6. Two
        // or three lines therefore fit without moving anything.
        b.Adicionar(std::move(consumidor));
        b.Adicionar(Memo(x, 1 + 3 * L, w, kLinha11, "Nº: [NumNota]  Série: [Serie]", n11));
        b.Adicionar(Memo(x, 1 + 3 * L + kLinha11, w, L, "Emissão: [DataHoraEmissao]", n9));
        // With L = 3.2 and kLinha11 = 4 this is 18.2, just below the issue date, which ends at
        // 17.8. The four authorization lines then end at 31, above the bottom of the QR code.
        const double yp = 1.4 + 4 * L + kLinha11;
        b.Adicionar(Memo(x, yp, w, L, "Protocolo de Autorização:", f9, AlinhamentoH::Esquerda,
                         "lblProtocoloAutorizacao"));
        b.Adicionar(Memo(x, yp + L, w, L, "[ProtocoloAutorizacao]", f9, AlinhamentoH::Esquerda,
                         "InfoNotaProtocoloAutorizacao"));
        b.Adicionar(Memo(x, yp + 2 * L, w, L, "Data de autorização:", f9, AlinhamentoH::Esquerda,
                         "lblDataAutorizacao"));
        b.Adicionar(Memo(x, yp + 3 * L, w, L, "[DataHoraProtocolo]", f9, AlinhamentoH::Esquerda,
                         "InfoNotaDataHoraProtocolo"));
        r->Adicionar(std::move(b));
    }
    r->Adicionar(Banda("RodaPeInfoChaveAcesso", "", 1));
    {
        TBanda b = Banda("DetalhesEntrega", "InfoNota", L);
        // Starts hidden, as do the operator and seller bands below; the start script turns none of
        // them on.
        b.Visivel = false;
        b.Adicionar(Crescente(Memo(0, 0, W, L, "[EnderecoEntrega]", f9, AlinhamentoH::Esquerda, "EnderecoEntrega")));
        r->Adicionar(std::move(b));
    }
    // One name gives both the band and its field: "Operador" makes the band DetalhesOperador
    // holding "[Operador]". Renaming an entry changes both.
    for (const char* nome : {"Operador", "Vendedor"}) {
        TBanda b = Banda(std::string("Detalhes") + nome, "InfoNota", L);
        b.Visivel = false;
        b.Adicionar(Memo(0, 0, W, L, std::string("[") + nome + "]", f9));
        r->Adicionar(std::move(b));
    }
    {
        TBanda b = Banda("DetalheVlrAproxImpostos", "InfoNota", L + 0.6);
        b.Adicionar(Regra(0.3, W));
        b.Adicionar(Crescente(Memo(0, 0.6, W, L, "[ValorAproxImpostos]", f9)));
        r->Adicionar(std::move(b));
    }
    {
        TBanda b = Banda("DetalhesMensagemContribuinte", "InfoNota", L);
        b.Adicionar(Crescente(Memo(0, 0, W, L, "[MsgInteresseContribuinte]", f9)));
        r->Adicionar(std::move(b));
    }
    {
        // Height is 3 * 3.2 + 1.6 = 11.2; the closing rule at 10.5 lies under the third line,
        // which ends at 10.2.
        TBanda b = Banda("Contingencia2", "InfoNota", 3 * L + 1.6);
        b.Adicionar(Regra(0.3, W));
        b.Adicionar(Memo(0, 0.6, W, L, "EMITIDA EM MODO DE CONTINGÊNCIA ", n9, C));
        b.Adicionar(Memo(0, 0.6 + L, W, L, "Deve ser autorizado em até 24 horas", n9, C));
        b.Adicionar(Memo(0, 0.6 + 2 * L, W, L, "Pendente de autorização", n9, C));
        b.Adicionar(Regra(0.9 + 3 * L, W));
        r->Adicionar(std::move(b));
    }
    // Has no objects either, but unlike the other empty bands it is tied to the FormasPagto data
    // set.
    r->Adicionar(Banda("MestreDetalhesFormaPagto", "FormasPagto", 1));

    // The true lets LARGURA_PAG replace the width of 75. The script works on the report it is
    // handed and captures nothing, so it stays valid after r is returned.
    r->ScriptInicial = [](TRelatorio& rel) { ScriptInicialDanfe(rel, true, "MunicipioFilial"); };
    return r;
}

}  // namespace devices::danfe
