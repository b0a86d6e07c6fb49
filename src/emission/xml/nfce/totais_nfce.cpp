#include "emission/xml/nfce/totais_nfce.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "emission/xml/contexto_geracao.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "emission/xml/nfce/conferencia_totais.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/util/decimal_format.h"
#include "foundation/util/errors.h"

namespace emission {
namespace {

constexpr const char* kClasse = "TClassGerarXmlNFCe";

std::string Dinheiro(double valor) { return TClassGerarXmlNfe::FormatarDecimal(2, valor); }

double Valor(foundation::SqlQuery& cabecalho, const char* coluna) {
    return cabecalho.FieldByName(coluna).AsFloat();
}

// The FCP of the note less the FCP of the items without withheld FCP-ST.
double ValorFCP(double totalFCPNota, double totalFCPItens) {
    if (totalFCPItens == 0) return totalFCPNota;
    const double diferenca = totalFCPNota - totalFCPItens;
    return diferenca > 0 ? diferenca : 0;
}

void GerarGrupoServicos(pugi::xml_document& documento, pugi::xml_node total, foundation::SqlQuery& cabecalho,
                        const TotaisItens& totais, SomasItens& somas);
void AcertarCentavos(pugi::xml_node total, SomasItens& somas);

}  // namespace

void GrupoTotalNFCe::GerarGrupoTotal(pugi::xml_document& documento, pugi::xml_node infNFe,
                                     foundation::SqlQuery& cabecalho, ContextoGeracao& contexto,
                                     const std::string& /*crt*/) {
    using G = TClassGerarXmlNfe;
    const bool layout400 = contexto.versaoLayout == "4.00";
    const TotaisItens& totais = contexto.totais;
    SomasItens& somas = contexto.somas;

    pugi::xml_node total = G::CriarNo(documento, "total");
    G::AdicionarNo(infNFe, total);
    pugi::xml_node icmsTot = G::CriarNo(documento, "ICMSTot");
    G::AdicionarNo(total, icmsTot);

    // Each total is the sale's value, which the items' shares are brought to
    // add up to (SomaItens).
    G::AdicionarTag(icmsTot, "vBC", Dinheiro(somas.baseICMS.Fechar(Valor(cabecalho, "BaseIcm"))));
    G::AdicionarTag(icmsTot, "vICMS", Dinheiro(somas.icms.Fechar(Valor(cabecalho, "TotalIcm"))));
    const double desonerado =
        TotalICMSDesonerado(cabecalho.FieldByName("CodEmpresa").AsString(), cabecalho.FieldByName("NumNF").AsString(),
                            cabecalho.FieldByName("Serie").AsString(), cabecalho.connection());
    G::AdicionarTag(icmsTot, "vICMSDeson", Dinheiro(somas.desonerado.Fechar(desonerado)));
    if (layout400) {
        G::AdicionarTag(icmsTot, "vFCP",
                        Dinheiro(somas.fcp.Fechar(ValorFCP(Valor(cabecalho, "TOTALFCP"), contexto.totalFCP))));
    }
    G::AdicionarTag(icmsTot, "vBCST", Dinheiro(somas.baseST.Fechar(Valor(cabecalho, "BaseSubstrib"))));
    G::AdicionarTag(icmsTot, "vST", Dinheiro(somas.icmsST.Fechar(Valor(cabecalho, "TotalIcmsST"))));
    if (layout400) {
        G::AdicionarTag(icmsTot, "vFCPST", Dinheiro(somas.fcpST.Fechar(Valor(cabecalho, "TOTALFCPST"))));
        G::AdicionarTag(icmsTot, "vFCPSTRet", Dinheiro(contexto.totalFCPSTRetido));
    }
    if (Valor(cabecalho, "TOTALBCMONORET") > 0.001) {
        G::AdicionarTag(icmsTot, "qBCMonoRet", Dinheiro(Valor(cabecalho, "TOTALBCMONORET")));
        G::AdicionarTag(icmsTot, "vICMSMonoRet", Dinheiro(Valor(cabecalho, "TOTALICMSMONORET")));
    }
    const double valorProdutos = foundation::Arredondar(2, totais.valorProdutos);
    G::AdicionarTag(icmsTot, "vProd", Dinheiro(valorProdutos));
    G::AdicionarTag(icmsTot, "vFrete", Dinheiro(somas.frete.Fechar(Valor(cabecalho, "Frete"))));
    G::AdicionarTag(icmsTot, "vSeg", Dinheiro(somas.seguro.Fechar(Valor(cabecalho, "Seguro"))));
    G::AdicionarTag(icmsTot, "vDesc", Dinheiro(somas.desconto.Fechar(totais.desconto, totais.folgaDesconto)));
    G::AdicionarTag(icmsTot, "vII", "0.00");
    G::AdicionarTag(icmsTot, "vIPI", Dinheiro(Valor(cabecalho, "TotalIPI")));
    if (layout400) G::AdicionarTag(icmsTot, "vIPIDevol", "0.00");
    G::AdicionarTag(icmsTot, "vPIS", Dinheiro(totais.pisProdutos));
    G::AdicionarTag(icmsTot, "vCOFINS", Dinheiro(totais.cofinsProdutos));
    G::AdicionarTag(icmsTot, "vOutro", Dinheiro(somas.acrescimo.Fechar(totais.acrescimo)));
    // A devolution that complements an import carries no value of its own.
    const bool complementoImportacao = cabecalho.FieldByName("TPOPERACAO").AsString() == "D" &&
                                       cabecalho.FieldByName("NOTACOMPLEMENTOIMPORTACAO").AsInteger() == 1;
    // The sale's total as the note shows it: the payments balance against it.
    contexto.totalNota = complementoImportacao ? 0 : foundation::Arredondar(2, Valor(cabecalho, "TotalNF"));
    G::AdicionarTag(icmsTot, "vNF", Dinheiro(contexto.totalNota));
    foundation::GetLog().Info(kClasse, "Total, McvProd: " + foundation::FloatToStr(totais.valorProdutos));

    GerarGrupoServicos(documento, total, cabecalho, totais, somas);
    AcertarCentavos(total, somas);
}

namespace {

// The services' totals (ISSQNtot), when the sale has services or ISS.
void GerarGrupoServicos(pugi::xml_document& documento, pugi::xml_node total, foundation::SqlQuery& cabecalho,
                        const TotaisItens& totais, SomasItens& somas) {
    using G = TClassGerarXmlNfe;
    const double totalIss = Valor(cabecalho, "TotalIss");
    if (totais.valorServicos <= 0 && totalIss <= 0) return;
    pugi::xml_node issqnTot = G::CriarNo(documento, "ISSQNtot");
    G::AdicionarNo(total, issqnTot);
    // The layout has no zero for these optional values: "0.00" is left out.
    G::AdicionarTag(issqnTot, "vServ", Dinheiro(totais.valorServicos), false);
    // The ISS of the items as they wrote it (base and value with the item's
    // surcharge); the header's only when no item wrote any.
    const bool issDosItens = !somas.baseISS.Vazia();
    if (issDosItens || totalIss > 0) {
        G::AdicionarTag(issqnTot, "vBC",
                        Dinheiro(issDosItens ? somas.baseISS.Fechar() : Valor(cabecalho, "BaseIss")), false);
        G::AdicionarTag(issqnTot, "vISS", Dinheiro(issDosItens ? somas.iss.Fechar() : totalIss), false);
    }
    // The services' PIS and COFINS whatever the regime: a Simples Nacional
    // service item writes them too.
    if (totais.pisServicos > 0) G::AdicionarTag(issqnTot, "vPIS", Dinheiro(totais.pisServicos));
    if (totais.cofinsServicos > 0) G::AdicionarTag(issqnTot, "vCOFINS", Dinheiro(totais.cofinsServicos));
    G::AdicionarTag(issqnTot, "dCompet", G::FormatarData(cabecalho.FieldByName("Dt_Emissao").AsDateTime()));
    const double issRetido =
        somas.issRetido.Vazia() ? Valor(cabecalho, "ValorIssRetido") : somas.issRetido.Fechar();
    if (issRetido > 0) G::AdicionarTag(issqnTot, "vISSRet", Dinheiro(issRetido), false);
    G::AdicionarNo(total, G::CriarNo(documento, "retTrib"));
}

void AcertarCentavos(pugi::xml_node total, SomasItens& somas) {
    // A sale's 4-decimal total is shown rounded once (65.8254 as 65.83),
    // while the totals that make it up are rounded each on its own (ST
    // 5.9505 as 5.95, FCP-ST 0.4749 as 0.47): the cents between them go, a
    // cent at a time, to the total that moves least from its items' own
    // values, so that vNF stays the sale's total.
    pugi::xml_node icmsTot = total.child("ICMSTot");
    struct Parcela {
        SomaItens& soma;
        const char* nome;
        int sinal;  // how the total enters vNF
        bool esgotada;
    };
    Parcela parcelas[] = {{somas.desconto, "vDesc", -1, false}, {somas.acrescimo, "vOutro", 1, false},
                          {somas.icmsST, "vST", 1, false},      {somas.fcpST, "vFCPST", 1, false},
                          {somas.frete, "vFrete", 1, false},    {somas.seguro, "vSeg", 1, false}};
    const auto escrito = [&icmsTot](const char* nome) { return std::strtod(icmsTot.child_value(nome), nullptr); };
    for (int passos = 0; passos < 100; ++passos) {
        const int64_t diferenca = DiferencaValorNota(total);
        if (diferenca == 0) return;
        const double centavo = diferenca > 0 ? -0.01 : 0.01;  // what vNF's sum must move
        Parcela* melhor = nullptr;
        double desvio = 0;
        for (Parcela& p : parcelas) {
            if (p.esgotada || p.soma.Vazia() || !icmsTot.child(p.nome)) continue;
            const double novo = escrito(p.nome) + centavo * p.sinal;
            const double d = std::fabs(novo - p.soma.Bruto());
            if (novo < 0 || d >= 0.01 - 1e-7) continue;
            if (!melhor || d < desvio) {
                melhor = &p;
                desvio = d;
            }
        }
        if (!melhor) return;
        const double antes = escrito(melhor->nome);
        const double fechado = melhor->soma.Fechar(antes + centavo * melhor->sinal);
        if (std::llround(fechado * 100) == std::llround(antes * 100)) {
            melhor->esgotada = true;  // its items cannot take the cent
            continue;
        }
        icmsTot.child(melhor->nome).text().set(TClassGerarXmlNfe::FormatarDecimal(2, fechado).c_str());
    }
}

}  // namespace

double GrupoTotalNFCe::TotalICMSDesonerado(const std::string& codEmpresa, const std::string& numero,
                                           const std::string& serie, foundation::SqlConnection& conexao) {
    try {
        foundation::SqlQuery query(conexao,
                                   "SELECT COALESCE(SUM(NFSAIDI.VLRICMSDESONERADO), 0) AS TOTALICMSDESONERADO "
                                   "FROM NFSAIDI WHERE NFSAIDI.CODEMPRESA = :PCODEMPRESA "
                                   "AND NFSAIDI.NUMNF = :PNUMNF AND NFSAIDI.SERIE = :PSERIE "
                                   "AND NFSAIDI.ICMSDESONERADO = 1");
        query.ParamByName("PCODEMPRESA").SetString(codEmpresa);
        query.ParamByName("PNUMNF").SetString(numero);
        query.ParamByName("PSERIE").SetString(serie);
        query.Open();
        return query.Eof() ? 0 : query.FieldByName("TOTALICMSDESONERADO").AsFloat();
    } catch (const std::exception& e) {
        throw foundation::Erro(std::string(e.what()) + "\r" + foundation::NomeClasseErro(e));
    }
}

}  // namespace emission
