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
void AcertarMeioCentavo(pugi::xml_node total, SomasItens& somas);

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
    G::AdicionarTag(icmsTot, "vDesc", Dinheiro(somas.desconto.Fechar(totais.desconto)));
    G::AdicionarTag(icmsTot, "vII", "0.00");
    G::AdicionarTag(icmsTot, "vIPI", Dinheiro(Valor(cabecalho, "TotalIPI")));
    if (layout400) G::AdicionarTag(icmsTot, "vIPIDevol", "0.00");
    G::AdicionarTag(icmsTot, "vPIS", Dinheiro(totais.pisProdutos));
    G::AdicionarTag(icmsTot, "vCOFINS", Dinheiro(totais.cofinsProdutos));
    G::AdicionarTag(icmsTot, "vOutro", Dinheiro(somas.acrescimo.Fechar(totais.acrescimo)));
    // A devolution that complements an import carries no value of its own.
    const bool complementoImportacao = cabecalho.FieldByName("TPOPERACAO").AsString() == "D" &&
                                       cabecalho.FieldByName("NOTACOMPLEMENTOIMPORTACAO").AsInteger() == 1;
    contexto.totalNota = complementoImportacao ? 0 : Valor(cabecalho, "TotalNF");
    G::AdicionarTag(icmsTot, "vNF", Dinheiro(contexto.totalNota));
    foundation::GetLog().Info(kClasse, "Total, McvProd: " + foundation::FloatToStr(totais.valorProdutos));

    GerarGrupoServicos(documento, total, cabecalho, totais, somas);
    AcertarMeioCentavo(total, somas);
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

void AcertarMeioCentavo(pugi::xml_node total, SomasItens& somas) {
    // A sale whose 4-decimal total ends in half a cent (74.70 - 1.005) shows
    // it rounded (73.70) while its discount, summed from the items, rounds
    // the other way (1.01): the cent goes to the discount, or to the
    // surcharge, whichever the items' own values still explain, so that vNF
    // stays the sale's total.
    const int64_t diferenca = DiferencaValorNota(total);
    if (diferenca != 1 && diferenca != -1) return;
    pugi::xml_node icmsTot = total.child("ICMSTot");
    const auto acertar = [&icmsTot](SomaItens& soma, const char* nome, double novo) {
        if (soma.Vazia() || novo < 0 || std::fabs(novo - soma.Bruto()) >= 0.0095) return false;
        icmsTot.child(nome).text().set(TClassGerarXmlNfe::FormatarDecimal(2, soma.Fechar(novo)).c_str());
        return true;
    };
    const double cents = static_cast<double>(diferenca) / 100;
    const auto escrito = [&icmsTot](const char* nome) { return std::strtod(icmsTot.child_value(nome), nullptr); };
    if (!acertar(somas.desconto, "vDesc", escrito("vDesc") + cents))
        acertar(somas.acrescimo, "vOutro", escrito("vOutro") - cents);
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
