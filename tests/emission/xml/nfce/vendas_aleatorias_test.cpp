// ctest-label: generation
// ctest-needs: firebird
// A few hundred random sales, written as the ERP keeps a sale (fractions of
// a cent in discounts, surcharges, freight, insurance and taxes, goods and
// services, the CSTs the branch uses, ST, FCP, desonerated ICMS, totals
// and change with four decimals, cash with and without change, a debit
// card beside cash, or nothing billed),
// each generated through the generation driver and judged by RegrasDaNota,
// which shares nothing with the generation, and against the sale itself:
// vNF is the sale's total and the note lists the sale's own payments. A
// refused sale is a failure; the first failing sale is shrunk to a small
// one for the message. The seed is fixed: a failure is the same every run.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "conferencia_nota.h"
#include "geracao_fixture.h"
#include "nota_minima.h"

using namespace testgeracao;

namespace {

// Amounts in ten-thousandths of a real, the scale of the ERP's columns.
using Quantia = int64_t;

std::string Sql(Quantia q) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%" PRId64 ".%04" PRId64, q < 0 ? "-" : "", (q < 0 ? -q : q) / 10000,
                  (q < 0 ? -q : q) % 10000);
    return buf;
}

// Half a cent and more up: the note's two places.
int64_t Centavos(Quantia q) { return (q + 50) / 100; }

std::string Reais(int64_t centavos) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%" PRId64 ".%02" PRId64, centavos / 100, centavos % 100);
    return buf;
}

// a x b / c rounded to ten-thousandths.
Quantia Proporcao(Quantia a, Quantia b, Quantia c) { return c == 0 ? 0 : (a * b + c / 2) / c; }

struct ItemVenda {
    bool servico = false;
    Quantia quantidade = 10000;  // 4 places, three used
    Quantia preco = 0;
    std::string cst = "000";      // goods: 000, 010, 020, 040 (desonerated or not), 060, 090; a Simples
                                  // Nacional branch's CSOSN with its origin: 0102, 0500, 0900, 0201
    Quantia aliquota = 180000;    // % in ten-thousandths
    Quantia reducao = 0;          // % of base reduction (CST 20)
    bool fcp = false;
    bool desonerado = false;
    Quantia totDesconto = 0, descontoVlr = 0, descRateado = 0;
    Quantia totAcrescimo = 0, acrescimoVlr = 0;
    Quantia frete = 0;
    bool pis = false;

    Quantia Valor() const { return (quantidade * preco + 500000) / 1000000 * 100; }  // cents, as the till writes it
    Quantia Base() const { return Proporcao(Valor(), 1000000 - reducao, 1000000); }
    Quantia Icms() const { return Proporcao(Base(), aliquota, 1000000); }
    Quantia BaseST() const { return Proporcao(Base(), 14, 10); }
    Quantia ST() const {
        const Quantia st = Proporcao(BaseST(), 180000, 1000000) - Icms();
        return st > 0 ? st : 0;
    }
    // The Simples Nacional's ST groups of the branch carry no FCP-ST.
    Quantia FcpST() const { return Simples() ? 0 : Proporcao(BaseST(), 20000, 1000000); }
    Quantia Fcp() const { return fcp ? Proporcao(Base(), 20000, 1000000) : 0; }
    Quantia Desonerado() const { return desonerado ? Proporcao(Valor(), aliquota, 1000000) : 0; }
    Quantia Desconto() const { return totDesconto + descontoVlr + descRateado; }
    bool TemICMS() const {
        return !servico && (cst == "000" || cst == "010" || cst == "020" || cst == "090" || cst == "0900");
    }
    bool TemST() const { return !servico && (cst == "010" || cst == "0201"); }
    bool Simples() const { return cst.size() == 4; }
    Quantia Iss() const { return servico ? Proporcao(Valor(), 50000, 1000000) : 0; }
};

enum class Pagamento { Exato, ComTroco, SemCobranca, Cartao };

struct Venda {
    std::vector<ItemVenda> itens;
    Quantia descontoNota = 0;  // split by the items' DESCRATEADO
    Quantia acrescimoNota = 0; // split by PERCRATEIOITEM
    Quantia seguro = 0;        // split by PERCRATEIOITEM
    bool totalSemDesonerado = false;
    bool issRetido = false;    // the services' ISS withheld
    bool simples = false;      // sold by branch 05, under the Simples Nacional
    Pagamento pagamento = Pagamento::Exato;
    Quantia trocoExtra = 0;    // cents of change over the total (ComTroco)
    int cartaoPorMil = 0;      // the debit card's part of the total (Cartao), the rest in cash

    Quantia ValorItens() const {
        Quantia v = 0;
        for (const ItemVenda& i : itens) v += i.Valor();
        return v;
    }
    // The item's share of the note's values, in ten-thousandths of a percent.
    Quantia Percentual(const ItemVenda& i) const { return Proporcao(i.Valor(), 1000000, ValorItens()); }
    Quantia AcrescimoItem(const ItemVenda& i) const {
        return i.totAcrescimo + i.acrescimoVlr + Proporcao(acrescimoNota, Percentual(i), 1000000);
    }
    // TOTALNF as the ERP keeps it.
    Quantia Total() const {
        Quantia t = seguro;
        for (const ItemVenda& i : itens) {
            t += i.Valor() - i.Desconto() + AcrescimoItem(i) + i.frete;
            if (i.TemST()) t += i.ST() + i.FcpST();
            if (totalSemDesonerado) t -= i.Desonerado();
        }
        return t;
    }
    int64_t TotalNota() const { return Centavos(Total()); }
    int64_t Cartao() const {
        const int64_t cartao = TotalNota() * cartaoPorMil / 1000;
        return cartao > 0 ? cartao : TotalNota();
    }

    std::string Descricao() const {
        std::string d;
        for (const ItemVenda& i : itens) {
            d += "  " + std::string(i.servico ? "service" : "CST " + i.cst) + " " + Sql(i.quantidade) + " x " +
                 Sql(i.preco);
            if (i.totDesconto) d += " TOTDESCONTO " + Sql(i.totDesconto);
            if (i.descontoVlr) d += " DESCONTOVLR " + Sql(i.descontoVlr);
            if (i.descRateado) d += " DESCRATEADO " + Sql(i.descRateado);
            if (i.totAcrescimo) d += " TOTACRESCIMO " + Sql(i.totAcrescimo);
            if (i.acrescimoVlr) d += " ACRESCIMOVLR " + Sql(i.acrescimoVlr);
            if (i.frete) d += " frete " + Sql(i.frete);
            if (i.fcp) d += " FCP";
            if (i.desonerado) d += " desonerated";
            d += "\n";
        }
        d += "  note: discount " + Sql(descontoNota) + ", surcharge " + Sql(acrescimoNota) + ", insurance " +
             Sql(seguro) + ", TOTALNF " + Sql(Total()) + (totalSemDesonerado ? " (less desonerated)" : "") +
             (issRetido ? ", ISS withheld" : "") + (simples ? ", Simples Nacional" : "") +
             ", payment " +
             (pagamento == Pagamento::Exato      ? "cash" :
              pagamento == Pagamento::ComTroco   ? "cash with change" :
              pagamento == Pagamento::Cartao     ? "debit card and cash" : "nothing billed") + "\n";
        return d;
    }
};

// The random sales: a fixed seed, the engine's own bits only (the standard
// distributions differ between libraries).
class GeradorVendas {
public:
    explicit GeradorVendas(uint32_t semente) : motor_(semente) {}

    int Entre(int a, int b) { return a + static_cast<int>(motor_() % static_cast<uint32_t>(b - a + 1)); }
    bool Chance(int porCento) { return Entre(1, 100) <= porCento; }

    Venda Nova() {
        Venda v;
        v.simples = Chance(20);
        const int n = Chance(80) ? Entre(1, 8) : Entre(9, 60);
        for (int k = 0; k < n; ++k) v.itens.push_back(NovoItem(v.simples));
        switch (Entre(0, 3)) {
            case 1:  // the item's own discount in TOTDESCONTO, at times the whole item
                for (ItemVenda& i : v.itens)
                    if (Chance(50)) i.totDesconto = Chance(15) ? i.Valor() : Fracao(i.Valor(), 30);
                break;
            case 2:  // own discounts and the note's, split into 4-place shares by some items
                for (ItemVenda& i : v.itens)
                    if (Chance(30)) i.descontoVlr = Fracao(i.Valor(), 20);
                Repartir(v);
                break;
            default:
                break;
        }
        switch (Entre(0, 3)) {
            case 1:
                for (ItemVenda& i : v.itens)
                    if (Chance(40)) i.totAcrescimo = Entre(1, 99999);
                break;
            case 2:
                v.acrescimoNota = Entre(1, 200000);
                for (ItemVenda& i : v.itens)
                    if (Chance(20)) i.acrescimoVlr = Entre(1, 20000);
                break;
            default:
                break;
        }
        if (Chance(25))
            for (ItemVenda& i : v.itens)
                if (Chance(50)) i.frete = Entre(1, 50000);
        if (Chance(20)) v.seguro = Entre(1, 100000);
        // A sale of nothing to pay is no sale of the till.
        if (v.TotalNota() < 1) v.itens.front().totDesconto = v.itens.front().descontoVlr = 0;
        v.totalSemDesonerado = Chance(50);
        v.issRetido = Chance(20);
        v.pagamento = static_cast<Pagamento>(Entre(0, 3));
        v.cartaoPorMil = Entre(1, 1000);
        v.trocoExtra = Entre(1, 5000);
        return v;
    }

private:
    // Up to `porCento` of `valor`, with four places.
    Quantia Fracao(Quantia valor, int porCento) {
        const Quantia maximo = valor * porCento / 100;
        return maximo < 1 ? 0 : 1 + static_cast<Quantia>(motor_() % static_cast<uint64_t>(maximo));
    }

    ItemVenda NovoItem(bool simples) {
        ItemVenda i;
        i.servico = Chance(10);
        i.quantidade = Chance(30) ? Entre(1, 3000) * 10 : Entre(1, 5) * 10000;
        i.preco = Chance(10) ? Entre(1, 99) * 100 : Entre(100, 5000000);
        static const char* const csts[] = {"000", "010", "020", "040", "060", "090"};
        static const char* const csosns[] = {"0102", "0500", "0900", "0201"};
        i.cst = simples ? csosns[Entre(0, 3)] : csts[Entre(0, 5)];
        static const Quantia aliquotas[] = {70000, 120000, 180000, 250000};
        i.aliquota = aliquotas[Entre(0, 3)];
        if (i.cst == "020") i.reducao = Entre(1, 6000) * 100;
        i.fcp = !i.servico && i.cst == "000" && Chance(30);
        i.desonerado = !i.servico && i.cst == "040" && Chance(50);
        i.pis = Chance(50);
        return i;
    }

    // The note's discount split over some items by their values, each share
    // kept with four places, none above what the item has left.
    void Repartir(Venda& v) {
        std::vector<ItemVenda*> partes;
        Quantia base = 0;
        for (ItemVenda& i : v.itens)
            if (Chance(60) && i.Valor() - i.descontoVlr > 0) {
                partes.push_back(&i);
                base += i.Valor() - i.descontoVlr;
            }
        if (partes.empty() || base <= 0) return;
        v.descontoNota = Fracao(base, 40);
        if (Chance(50)) v.descontoNota = v.descontoNota / 100 * 100;  // typed in cents
        if (v.descontoNota == 0) return;
        for (ItemVenda* i : partes) i->descRateado = Proporcao(v.descontoNota, i->Valor() - i->descontoVlr, base);
    }

    std::mt19937 motor_;
};

class VendasAleatoriasTest : public GeracaoTest {
protected:
    VendasAleatoriasTest() {
        // The Simples Nacional branch keeps its XML in the same folder.
        Executar("UPDATE PARANFCE SET DIRETORIOXML = '" + pasta_ + "', DIRETORIOXSD = '" +
                 std::string(NFCE_XSD_DIR) + "' WHERE CODEMPRESA = '05'");
    }

    // The sale written under note `numero`, generated with the session on
    // the sale's branch and rolled back: the error, and the note in `nota`.
    std::string Gerar(const Venda& v, const std::string& numero, std::string& nota) {
        conexao_.StartTransaction();
        Gravar(v, numero);
        std::string chave, erro;
        const std::string arquivo = MontarNaFilial(numero, Empresa(v), chave, erro);
        nota = arquivo.empty() ? std::string() : NotaParaEsquema(arquivo, chave);
        conexao_.Rollback();
        return erro;
    }

    // What is wrong with the sale's note: "" when it was issued as it should be.
    std::string Falhas(const Venda& v, const std::string& numero) {
        std::string nota;
        const std::string erro = Gerar(v, numero, nota);
        if (!erro.empty()) return "refused: " + erro + "\n";
        if (nota.empty()) return "no note\n";
        std::string falhas = RegrasDaNota(nota);
        pugi::xml_document documento;
        documento.load_string(nota.c_str());
        const pugi::xml_node inf = documento.select_node("//infNFe").node();
        const auto centavos = [&inf](const char* caminho) {
            return std::llround(pugi::xpath_query((std::string("sum(") + caminho + ")").c_str()).evaluate_number(inf) * 100);
        };
        if (centavos("total/ICMSTot/vNF") != v.TotalNota())
            falhas += "vNF " + Reais(centavos("total/ICMSTot/vNF")) + " is not the sale's " + Reais(v.TotalNota()) + "\n";
        // The sale's own payments.
        std::string pagamentos;
        for (pugi::xml_node d : inf.child("pag").children("detPag")) {
            pagamentos += std::string(d.child_value("tPag")) + " " + d.child_value("vPag");
            if (d.child("card")) pagamentos += std::string(" card ") + d.child("card").child_value("cAut");
            pagamentos += "; ";
        }
        if (inf.child("pag").child("vTroco")) pagamentos += std::string("change ") + inf.child("pag").child_value("vTroco") + "; ";
        if (pagamentos != PagamentosEsperados(v))
            falhas += "payments " + pagamentos + "expected " + PagamentosEsperados(v) + "\n";
        return falhas;
    }

    static std::string PagamentosEsperados(const Venda& v) {
        const int64_t total = v.TotalNota();
        switch (v.pagamento) {
            case Pagamento::Exato: return "01 " + Reais(total) + "; ";
            case Pagamento::ComTroco: return "01 " + Reais(total + v.trocoExtra) + "; change " + Reais(v.trocoExtra) + "; ";
            case Pagamento::Cartao:
                return (total > v.Cartao() ? "01 " + Reais(total - v.Cartao()) + "; " : std::string()) + "04 " +
                       Reais(v.Cartao()) + " card 654321; ";
            default: return "99 " + Reais(total) + "; ";
        }
    }

    static std::string Empresa(const Venda& v) { return v.simples ? "05" : "01"; }

    void Gravar(const Venda& v, const std::string& numero) {
        const std::string empresa = Empresa(v);
        const std::string pedido = empresa + numero;
        Executar("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DT_PEDIDO, CODCONDPAG, "
                 "VLRACRESCIMO, DESCCREDITO) VALUES ('" + empresa + "', '56', '" + pedido + "', '000001', '2024-05-10', '001', " +
                 Sql(v.acrescimoNota) + ", 0)");
        const int64_t total = v.TotalNota();
        if (v.pagamento != Pagamento::SemCobranca) {
            const int64_t troco = v.pagamento == Pagamento::ComTroco ? v.trocoExtra : 0;
            const int64_t cartao = v.pagamento == Pagamento::Cartao ? v.Cartao() : 0;
            // The till keeps the change as the cash less TOTALNF, with its four places.
            const Quantia dinheiro = (total + troco - cartao) * 100;
            Executar("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DT_MOVIMENTO, VLRDINHEIRO, "
                     "VLRTROCO, VLRCARTAO) VALUES ('" + empresa + "', '56', '" + pedido + "', '000001', '2024-05-10', " +
                     Sql(dinheiro) + ", " + Sql(troco ? dinheiro - v.Total() : 0) + ", " + Sql(cartao * 100) + ")");
            if (cartao > 0)
                Executar("INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, SEQUENCIA, CONVENIO, VALOR, "
                         "CODAUTORIZACAO) VALUES ('" + empresa + "', '56', '" + pedido + "', 1, '001', " +
                         Sql(cartao * 100) + ", '654321')");
        }
        Quantia base = 0, icms = 0, baseST = 0, st = 0, fcp = 0, fcpST = 0, frete = 0, iss = 0;
        int n = 0;
        for (const ItemVenda& i : v.itens) {
            ++n;
            const bool icmsProprio = i.TemICMS();
            if (icmsProprio) {
                base += i.Base();
                icms += i.Icms();
                fcp += i.Fcp();
            }
            if (i.TemST()) {
                baseST += i.BaseST();
                st += i.ST();
                fcpST += i.FcpST();
            }
            frete += i.frete;
            iss += i.Iss();
            const Quantia liquido = i.Valor() - i.Desconto() + v.AcrescimoItem(i);
            Executar(
                "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ID_ITEM, CODPROD, CODGRADE, QUANTIDADE, PRECOUNIT, "
                "DESCONTOVLR, ALIQICM, CODTRIBUT, CFOP, CODCSOSN, UNIDADESAIDA, QTDEUNIDPADRAO, TOTPRODUTO, "
                "TOTALRATEADO, SEQUENCIA, VLRBASEICMS, VLRICMS, BASEICM, PERCRATEIOITEM, TOTDESCITEM, DESCRATEADO, "
                "TOTDESCONTO, TOTACRESCIMO, VLRRATEIOODESPESAS, VLRRATEIOFRETE, VLRBASEICMSST, VLRICMSST, "
                "PERCBASESUBSTRIBSAIDA, PERCICMSSUBSTRIBSAIDA, ALIQFCP, VALORFCP, ALIQFCPST, VALORFCPST, "
                "ICMSDESONERADO, VLRICMSDESONERADO, MOTIVODESONERACAO, CSTPIS, BASEPIS, ALIQPIS, VLRPIS, CSTCOFINS, "
                "BASECOFINS, ALIQCOFINS, VLRCOFINS, ALIQISS) VALUES ('" + empresa + "', '" + numero + "', '01', " +
                std::to_string(n) + ", '" + (i.servico ? "000002" : "000001") + "', '', " + Sql(i.quantidade) +
                ", " + Sql(i.preco) + ", " + Sql(i.descontoVlr) + ", " + Sql(icmsProprio ? i.aliquota : 0) + ", '" +
                (i.servico ? "090" : i.Simples() ? "000" : i.cst) + "', '" + (i.servico ? "5933" : "5102") + "', '" +
                (i.Simples() ? i.cst : "") + "', 'UN', " +
                Sql(i.quantidade) + ", " + Sql(i.Valor()) + ", " + Sql(liquido) + ", " + std::to_string(n) + ", " +
                Sql(icmsProprio ? i.Base() : 0) + ", " + Sql(icmsProprio ? i.Icms() : 0) + ", " +
                Sql(1000000 - i.reducao) + ", " + Sql(v.Percentual(i)) + ", " + Sql(i.descontoVlr + i.descRateado) +
                ", " + Sql(i.descRateado) + ", " + Sql(i.totDesconto) + ", " + Sql(i.totAcrescimo) + ", " +
                Sql(i.acrescimoVlr) + ", " + Sql(i.frete) + ", " + Sql(i.TemST() ? i.BaseST() : 0) + ", " +
                Sql(i.TemST() ? i.ST() : 0) + ", 140, 18, " + Sql(i.fcp ? 20000 : 0) + ", " +
                Sql(i.Fcp()) + ", " + Sql(i.FcpST() ? 20000 : 0) + ", " + Sql(i.TemST() ? i.FcpST() : 0) +
                ", " + (i.desonerado ? "1" : "0") + ", " + Sql(i.Desonerado()) + ", " + (i.desonerado ? "9" : "NULL") +
                ", '" + (i.pis ? "01" : "07") + "', " + Sql(i.pis ? liquido : 0) + ", " + Sql(i.pis ? 16500 : 0) +
                ", " + Sql(i.pis ? Proporcao(liquido, 16500, 1000000) : 0) + ", '" + (i.pis ? "01" : "07") + "', " +
                Sql(i.pis ? liquido : 0) + ", " + Sql(i.pis ? 76000 : 0) + ", " +
                Sql(i.pis ? Proporcao(liquido, 76000, 1000000) : 0) + ", " + Sql(i.servico ? 50000 : 0) + ")");
        }
        Executar("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, DT_EMISSAO, CODCLIENTE, "
                 "CODOPER, TIPOFRETE, CODTRANSPT, TOTALNF, NOP, NOP2, DATASAIDA, HORASAIDA, MODELO, ENTREGADOMICILIO, "
                 "DESCONTOVLR, CANCELADO, FRETE, SEGURO, BASEICM, TOTALICM, BASESUBSTRIB, TOTALICMSSUBSTRIB, "
                 "TOTALFCP, TOTALFCPST, VALORISSRETIDO, TOTALIPI) VALUES ('" + empresa + "', '" + numero + "', '01', '" + pedido +
                 "', '56', '2024-05-10', '000001', '001', '9', '', " + Sql(v.Total()) + ", '5102', '', '2024-05-10', "
                 "'10:00:00', '65', 'N', " + Sql(v.descontoNota) + ", 'N', " + Sql(frete) + ", " + Sql(v.seguro) +
                 ", " + Sql(base) + ", " + Sql(icms) + ", " + Sql(baseST) + ", " + Sql(st) + ", " + Sql(fcp) + ", " +
                 Sql(fcpST) + ", " + Sql(v.issRetido ? iss : 0) + ", 0)");
    }

    // The smallest sale still failing that removing items or a whole kind
    // of amount reaches from `v`.
    Venda Reduzir(Venda v, const std::string& numero) {
        const auto falha = [&](const Venda& candidata) { return !Falhas(candidata, numero).empty(); };
        for (bool mudou = true; mudou;) {
            mudou = false;
            for (size_t k = v.itens.size(); k-- > 0 && v.itens.size() > 1;) {
                Venda menor = v;
                menor.itens.erase(menor.itens.begin() + static_cast<std::ptrdiff_t>(k));
                if (menor.descontoNota) {
                    Quantia partilha = 0;
                    for (const ItemVenda& i : menor.itens) partilha += i.descRateado;
                    if (partilha == 0) menor.descontoNota = 0;
                    else if (v.itens[k].descRateado) continue;  // the note's discount keeps its shares
                }
                if (falha(menor)) {
                    v = menor;
                    mudou = true;
                }
            }
            const std::vector<void (*)(Venda&)> simplificacoes = {
                [](Venda& s) { s.seguro = 0; },
                [](Venda& s) { s.acrescimoNota = 0; },
                [](Venda& s) { s.pagamento = Pagamento::Exato; },
                [](Venda& s) { s.issRetido = false; },
                [](Venda& s) { for (ItemVenda& i : s.itens) i.frete = 0; },
                [](Venda& s) { for (ItemVenda& i : s.itens) i.totAcrescimo = i.acrescimoVlr = 0; },
                [](Venda& s) { for (ItemVenda& i : s.itens) i.totDesconto = 0; },
                [](Venda& s) {
                    s.descontoNota = 0;
                    for (ItemVenda& i : s.itens) i.descontoVlr = i.descRateado = 0;
                },
                [](Venda& s) { for (ItemVenda& i : s.itens) i.fcp = i.desonerado = i.pis = false; },
            };
            for (auto simplificar : simplificacoes) {
                Venda simples = v;
                simplificar(simples);
                if (simples.Descricao() != v.Descricao() && falha(simples)) {
                    v = simples;
                    mudou = true;
                }
            }
        }
        return v;
    }
};

TEST_F(VendasAleatoriasTest, EveryRandomSaleBecomesANoteSefazAccepts) {
    constexpr int kVendas = 300;
    GeradorVendas gerador(20240510);
    int geradas = 0;
    for (int k = 0; k < kVendas; ++k) {
        const Venda venda = gerador.Nova();
        const std::string numero = std::to_string(700000 + k);
        const std::string falhas = Falhas(venda, numero);
        if (falhas.empty()) {
            ++geradas;
            continue;
        }
        const Venda menor = Reduzir(venda, numero);
        ADD_FAILURE() << "sale " << k << " of " << kVendas << " (" << venda.itens.size() << " items):\n"
                      << falhas << "shrunk to:\n" << menor.Descricao() << Falhas(menor, numero);
        break;
    }
    EXPECT_EQ(geradas, kVendas);
}

}  // namespace
