// DANFECENT: the DANFE for printing on a central (shared) printer.
#include "devices/danfe/layout_comum.h"
#include "devices/danfe/layouts_danfe.h"

namespace devices::danfe {

using namespace layout;

// The wider margins leave W = 75 - 8 - 3.5 = 63.5 mm, and every column below is measured within
// that. The margins in the line above and this subtraction must change together.
std::unique_ptr<TRelatorio> CriarLayoutDanfeCent() {
    auto r = std::make_unique<TRelatorio>("DANFECENT");
    r->LarguraPagina = 75;
    r->margens = {8, 3.5, 0, 0};
    const double W = 75 - 8 - 3.5;
    const Fonte f9 = Fonte::Pixels(9), n9 = Fonte::Pixels(9, true), f8 = Fonte::Pixels(8), f11 = Fonte::Pixels(11);
    const Fonte n12 = Fonte::Pixels(12, true), n15 = Fonte::Pixels(15, true);
    const auto C = AlinhamentoH::Centro, D = AlinhamentoH::Direita, E = AlinhamentoH::Esquerda;
    const double L = kLinha9;

    {
        TBanda b = Banda("Titulo", "", 30);
        // Centred: (63.5 - 53) / 2 = 5.25 mm on either side. The 24 mm height ends just above the
        // title text at 24.5.
        b.Adicionar(Figura("LogoEmpresa", (W - 53) / 2, 0, 53, 24));
        b.Adicionar(Memo(0, 24.5, W, 5, "NFC-e", Fonte::Pixels(16, true, Familia::ArialBlack), C));
        r->Adicionar(std::move(b));
    }
    {
        TBanda b = Banda("DadosEmitente", "Filial", 5 * L);
        b.Adicionar(Crescente(Memo(0, 0, W, L, "[RazaoSocial]", n9)));
        b.Adicionar(Memo(0, L, W, L, "CNPJ: [CNPJ]", f9));
        b.Adicionar(Memo(0, 2 * L, W, L, "Inscrição Estadual: [InscEst]", f9));
        // Here the name belongs to a memo, not to a band as in the full layout. Without a
        // municipal registration the start script hides this text alone, and the address keeps its
        // position at 4 * L = 12.8.
        b.Adicionar(Memo(0, 3 * L, W, L, "Inscrição Municipal: [InscMun]", f9, E, "MunicipioFilial"));
        b.Adicionar(Crescente(Memo(0, 4 * L, W, L, "[Endereco]", f9)));
        r->Adicionar(std::move(b));
    }
    // The unit price's column holds four decimals ("9999,9999").
    const double xQt = 20, wQt = 12, xUn = 32, wUn = 6, xVu = 38, wVu = 13.5, xVt = 51.5, wVt = W - 51.5;
    {
        // The fixed legend is followed by three child bands: the contingency notice, the test
        // environment notice and the column captions. The captions are added last so that the
        // notices stay above them and the captions stay next to the items.
        TBanda b = Banda("CabecalhoDanfe", "Filial", 4 * L);
        b.Adicionar(Memo(0, 0, W, L, "[Cidade]", f9));
        b.Adicionar(Memo(0, L, W, L, "DANFE NFC-e - Documento Auxiliar da Nota Fiscal ", f9, C));
        b.Adicionar(Memo(0, 2 * L, W, L, "Eletrônica para Consumidor Final", f9, C));
        b.Adicionar(Memo(0, 3 * L, W, L, "Não permite aproveitamento de crédito ICMS", n9, C));
        // The two notices take room only when shown.
        TBanda contingencia = Banda("BandaContingencia", "Filial", 2 * L);
        contingencia.Adicionar(Memo(0, 0, W, 2 * L,
                                    "EMITIDA EM MODO DE CONTINGÊNCIA \nDeve ser autorizado em até 24 horas", n9, C,
                                    "Contingencia"));
        // The band follows the visibility of its own memo: hiding the object "Contingencia" by
        // name also removes the 6.4 mm it would take. A report without that object prints no
        // notice. The row number plays no part.
        contingencia.Condicao = [](const TRelatorio& rel, size_t) {
            const TObjeto* o = rel.Objeto("Contingencia");
            return o && o->Visivel;
        };
        b.Filhas.push_back(std::move(contingencia));
        TBanda homologacao = Banda("BandaHomologacao", "Filial", 2 * L);
        // The memo is one line high but may grow, and the band reserves two lines, so this long
        // bold text can wrap within 63.5 mm.
        homologacao.Adicionar(Crescente(Memo(0, 0, W, L, "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO-SEM VALOR FISCAL", n9,
                                             C, "Homologacao")));
        // Same rule as for the contingency notice, read from the object "Homologacao". Both names
        // must match those given to the memos.
        homologacao.Condicao = [](const TRelatorio& rel, size_t) {
            const TObjeto* o = rel.Objeto("Homologacao");
            return o && o->Visivel;
        };
        b.Filhas.push_back(std::move(homologacao));
        // Height is 3.2 + 1.2 = 4.4. The captions start at 0.6, and the lower rule lies at 0.3 +
        // 0.6 + 3.2 = 4.1.
        TBanda colunas = Banda("CabecalhoItens", "Filial", L + 1.2);
        const double y = 0.3;
        colunas.Adicionar(Regra(y, W));
        colunas.Adicionar(Memo(0, y + 0.3, 7, L, "Item  ", f9, E, "lblItemProd"));
        colunas.Adicionar(Memo(7, y + 0.3, 7, L, "Cód.", f9, E, "lblCodProd"));
        colunas.Adicionar(Memo(14, y + 0.3, 14, L, "Descrição", f9, E, "lblDescProd"));
        colunas.Adicionar(Memo(xQt, y + 0.3, wQt, L, "Qtde", f9, D, "lblQtdeProd"));
        colunas.Adicionar(Memo(xUn, y + 0.3, wUn, L, "Un.", f9, D, "lblUndProd"));
        colunas.Adicionar(Memo(xVu, y + 0.3, wVu, L, "Vl. Unit.", f9, D, "lblVlrUnitProd"));
        colunas.Adicionar(Memo(xVt, y + 0.3, wVt, L, "Vl. Total", f9, D, "lblVlrTotalProd"));
        colunas.Adicionar(Regra(y + 0.6 + L, W));
        // Placed at 0.3 + 1 + 3.2 = 4.5, just past the end of this band, so that the mark lies
        // across the items and not over the captions.
        colunas.Adicionar(MarcaDaguaCancelado(y + 1 + L, W));
        b.Filhas.push_back(std::move(colunas));
        r->Adicionar(std::move(b));
    }
    {
        TBanda b = Banda("Itens", "ItensVenda", 2 * L);
        // The item number is aligned right and ends at 6; the description starts at 7, which keeps
        // them 1 mm apart. The second line uses the same column constants as the captions. This
        // layout has no discount line under an item.
        b.Adicionar(Memo(0, 0, 6, L, "[Item]", f9, D));
        b.Adicionar(Crescente(Memo(7, 0, W - 7, L, "[Descricao]", f9)));
        b.Adicionar(Memo(xQt, L, wQt, L, "[Quantidade]", f9, D));
        b.Adicionar(Memo(xUn, L, wUn, L, "[Unidade]", f9, C));
        b.Adicionar(Memo(xVu, L, wVu, L, "[VlrUnitario]", f9, D));
        b.Adicionar(Memo(xVt, L, wVt, L, "[VlrTotal]", f9, D));
        r->Adicionar(std::move(b));
    }
    const double xV = 40, wV = W - 40;
    {
        TBanda b = Banda("Totais", "InfoNota", 6 * L + 0.8);
        b.Adicionar(Regra(0.3, W));
        // The first five pairs are totals with their fields. The last is the heading of the
        // payments band that follows, so it must stay at the end.
        const char* linhas[][2] = {{"VALOR TOTAL R$", "[ValorTotalNota]"},
                                   {"VALOR DESCONTO R$", "[Desconto]"},
                                   {"VALOR ACRÉSCIMO R$", "[Acrescimo]"},
                                   {"VALOR FRETE R$", "[Frete]"},
                                   {"VALOR A PAGAR R$", "[ValorPagar]"},
                                   {"FORMA DE PAGAMENTO", "VALOR PAGO (R$)"}};
        // The bound, the rows of linhas and the 6 * L in the band's height go together: the last
        // line starts at 0.6 + 5 * 3.2 = 16.6 and ends at 19.8 in a band of 20. A new row means
        // changing all three.
        for (int i = 0; i < 6; ++i) {
            b.Adicionar(Memo(0, 0.6 + i * L, xV, L, linhas[i][0], f9));
            // Values start at 30 and are 33.5 wide, ending at 63.5. The extra 10 mm makes room for
            // the longer "VALOR PAGO (R$)"; aligned right, the amounts still line up with the
            // payments below.
            b.Adicionar(Memo(xV - 10, 0.6 + i * L, wV + 10, L, linhas[i][1], f9, D));
        }
        r->Adicionar(std::move(b));
    }
    {
        TBanda b = Banda("Pagamentos", "FormasPagto", L);
        b.Adicionar(Memo(0, 0, xV, L, "[FormaPagamento]", f9));
        b.Adicionar(Memo(xV, 0, wV, L, "[ValorPago]", f9, D));
        r->Adicionar(std::move(b));
    }
    {
        TBanda b = Banda("ChaveAcesso", "InfoNota", 6 * L + kLinha11 + 0.8);
        b.Adicionar(Regra(0.3, W));
        b.Adicionar(Memo(0, 0.6, W, kLinha11, "Consulte pela chave de acesso em:", f11, C));
        // The heading uses the taller 4 mm line, so the lines after it count from 4.6 in steps of
        // 3.2. The consumer starts at 4.6 + 12.8 = 17.4.
        double y = 0.6 + kLinha11;
        b.Adicionar(Crescente(Memo(0, y, W, 3, "[LinkConsultaChaveAcesso]", f8, C)));
        b.Adicionar(Memo(0, y + L, W, L, "CHAVE DE ACESSO", f9, C));
        b.Adicionar(Crescente(Memo(0, y + 2 * L, W, L, "[ChaveAcesso]", f9, C)));
        b.Adicionar(Memo(0, y + 3 * L, W, L, "CONSUMIDOR", f9, C));
        b.Adicionar(Crescente(Memo(0, y + 4 * L, W, L, "[CPFCNPJConsumidor]", f9, C, "InfoNotaCPFCNPJConsumidor")));
        r->Adicionar(std::move(b));
    }
    {
        // Height is 2 * 3.2 + 1.2 = 7.6; the second rule, at 7.3, closes the block under the
        // copy's label.
        TBanda b = Banda("NumeroNota", "InfoNota", 2 * L + 1.2);
        b.Adicionar(Regra(0.3, W));
        b.Adicionar(Crescente(
            Memo(0, 0.6, W, L, "Nº [NumNota] Série: [Serie] Emissão: [DataHoraEmissao]", f9, C)));
        b.Adicionar(Memo(0, 0.6 + L, W, L, "Via Consumidor", f9, C, "ViaDanfe"));
        b.Adicionar(Regra(0.9 + 2 * L, W));
        r->Adicionar(std::move(b));
    }
    {
        // Three text lines fill the first 9.6 mm, then come a rule, the QR code from 10.1 to 47.1,
        // and a second rule at 47.6. Moving the code means moving that rule and the tax text too.
        TBanda b = Banda("Protocolo", "InfoNota", 3 * L + 40);
        b.Adicionar(Memo(0, 0, 32, L, "Protocolo de Autorização:", f9, E, "lblProtocoloAutorizacao"));
        // This name, like those of its caption and of the date, is the same in the other layouts,
        // so one lookup by name serves them all.
        b.Adicionar(Memo(32, 0, W - 32, L, "[ProtocoloAutorizacao]", f9, E, "InfoNotaProtocoloAutorizacao"));
        b.Adicionar(Memo(0, L, 32, L, "Data de Autorização:", f9, E, "lblDataAutorizacao"));
        b.Adicionar(Memo(32, L, W - 32, L, "[DataHoraProtocolo]", f9, E, "InfoNotaDataHoraProtocolo"));
        b.Adicionar(Memo(0, 2 * L, W, L, "Consulta via leitor de QR Code", f9, C));
        b.Adicionar(Regra(3 * L, W));
        // Centred: (63.5 - 45) / 2 = 9.25 mm on either side.
        b.Adicionar(Figura("QRCode", (W - 45) / 2, 3 * L + 0.5, 45, 37, TipoObjeto::QRCode));
        b.Adicionar(Regra(3 * L + 38, W));
        b.Adicionar(Crescente(Memo(0, 3 * L + 38.3, W, L, "[ValorAproxImpostos]", f9)));
        r->Adicionar(std::move(b));
    }
    {
        TBanda b = Banda("DetalhesEntrega", "InfoNota", L);
        // Starts hidden, and the start script does not turn it on.
        b.Visivel = false;
        b.Adicionar(Crescente(Memo(0, 0, W, L, "[EnderecoEntrega]", f9, E, "EnderecoEntrega")));
        r->Adicionar(std::move(b));
    }
    {
        TBanda b = Banda("MensagemContribuinte", "InfoNota", L);
        b.Adicionar(Crescente(Memo(0, 0, W, L, "[MsgInteresseContribuinte]", f9)));
        r->Adicionar(std::move(b));
    }
    {
        // Height is 8.4 + 5 + 1.6 = 15. The lines are written out as 0.6, 4.8 and 9, each starting
        // where the one before ends, and the rule at 14.3 follows the last, which ends at 14.
        TBanda b = Banda("Contingencia2", "InfoNota", 2 * 4.2 + 5 + 1.6);
        b.Adicionar(Regra(0.3, W));
        b.Adicionar(Memo(0, 0.6, W, 4.2, "EMITIDA EM MODO DE CONTINGÊNCIA ", n12, C));
        b.Adicionar(Memo(0, 4.8, W, 4.2, "Deve ser autorizado em até 24 horas", n12, C));
        b.Adicionar(Memo(0, 9, W, 5, "Pendente de autorização", n15, C));
        b.Adicionar(Regra(14.3, W));
        r->Adicionar(std::move(b));
    }

    // The name passed is that of the memo in DadosEmitente; the lookup takes any component, so a
    // memo works here as a band does in the full layout.
    r->ScriptInicial = [](TRelatorio& rel) { ScriptInicialDanfe(rel, true, "MunicipioFilial"); };
    return r;
}

}  // namespace devices::danfe
