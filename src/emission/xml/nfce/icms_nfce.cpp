/*
 * Builds the ICMS element of one NFC-e item and adds what was written to the note's running sums.
 * GerarGrupoICMS reads the item row, refuses ICMS-ST where the note cannot carry it, reads the
 * parameters and, only for groups that use them, the withheld-ST values. EscreverGrupoICMS then
 * picks the normal-regime or the Simples group from the tax regime and the item's codes, and
 * Preparar supplies the formatted texts for either. The withheld-ST query is replaceable state
 * shared by all threads, kept behind a mutex.
 */
#include "emission/xml/nfce/icms_nfce.h"

#include <cmath>
#include <mutex>

#include "emission/xml/gerar_xml_nfe.h"
#include "emission/xml/nfce/icms_aliquotas.h"
#include "emission/xml/nfce/portas_leiaute.h"
#include "emission/xml/nfce/transporte_nfe.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/unidades.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/decimal_format.h"
#include "foundation/util/texto.h"

namespace emission {

namespace {

using Xml = TClassGerarXmlNfe;

// Guards the function held by ConsultaAtual. Being a local static, it is created on first use, so
// it is ready even when another static initializer sets the query.
std::mutex& MutexConsulta() {
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the shared query itself, so callers must hold MutexConsulta while they
// read or replace it. It starts as the query of GrupoTransporteNFe.
GrupoICMS::ConsultaSTRetido& ConsultaAtual() {
    static GrupoICMS::ConsultaSTRetido consulta = &GrupoTransporteNFe::ValoresSTRetido;
    return consulta;
}

std::string Dec2(double valor) { return Xml::FormatarDecimal(2, valor); }

// A new child element of `pai`.
pugi::xml_node Filho(pugi::xml_document& documento, pugi::xml_node pai, const std::string& nome) {
    pugi::xml_node no = Xml::CriarNo(documento, nome);
    Xml::AdicionarNo(pai, no);
    return no;
}

// Tags come out in call order, and the NF-e schema fixes the sequence inside each group, so calls
// to this function must not be reordered. Unlike TagSemZero, it also writes a value of "0.00".
void Tag(pugi::xml_node grupo, const std::string& nome, const std::string& valor) {
    Xml::AdicionarTag(grupo, nome, valor, true, true);
}

// pMVAST alone is left out when it comes to "0.00".
void TagSemZero(pugi::xml_node grupo, const std::string& nome, const std::string& valor) {
    Xml::AdicionarTag(grupo, nome, valor, false, true);
}

// Compares the text with each entry by content; an empty code matches none of the lists used here.
bool Em(const std::string& valor, std::initializer_list<const char*> lista) {
    for (const char* item : lista)
        if (valor == item) return true;
    return false;
}

// Codes hold the origin in the first character and the tax code after it: "060" gives origin "0"
// and CST "60", and "0102" gives CSOSN "102". The size test matters because substr throws when the
// start lies beyond the end; a short or empty code gives an empty text instead.
std::string Trecho(const std::string& texto, size_t inicio, size_t tamanho) {
    return texto.size() > inicio ? texto.substr(inicio, tamanho) : std::string();
}

// The texts the groups write, prepared once per item.
struct Valores {
    // Fields that Preparar does not fill for a regime stay empty, as pRedBC does for the Simples.
    std::string orig, cst, csosn;
    std::string vBC, pICMS, vICMS, pRedBC;
    std::string modBCST, pMVAST, pICMSST, vBCST, vICMSST;
    std::string pFCP, vFCP;
    std::string vBCFCPST, pFCPST, vFCPST;
    std::string vICMSDeson, motDesICMS;
    double reducaoBase = 0;  // 100 - BASEICM
};

// Accepts the percentage in both forms: 140, which includes the base itself, becomes 40, while 40
// stays 40. Exactly 100 is taken as a margin and stays 100.
double MVAPorBase(double percBaseST) { return percBaseST > 100 ? percBaseST - 100 : percBaseST; }

// Turns the item's numbers into the texts of the tags, so that every group formats them alike. The
// `simples` flag chooses which code the origin comes from and which rule gives the ST margin and
// rate.
Valores Preparar(const ItemICMS& item, const ParametrosICMS& parametros, bool simples) {
    Valores v;
    v.orig = Trecho(simples ? item.codCsosn : item.codTribut, 0, 1);
    v.cst = Trecho(item.codTribut, 1, 2);
    v.csosn = Trecho(item.codCsosn, 1, 3);
    v.vBC = Dec2(item.vlrBaseIcms);
    v.pICMS = Dec2(item.aliqIcm);
    // Rounded once, as the note's total of ICMS is (1.0045 is 1.00, never
    // 1.005 and then 1.01).
    v.vICMS = Dec2(item.vlrIcms);
    if (!simples) {
        // BASEICM is the percentage of the value that is taxed: 60 gives a reduction of 40 and the
        // text "40.00", and 100 gives no reduction. The number is kept beside the text because
        // SubstituicaoTributaria tests it.
        v.reducaoBase = 100 - item.baseIcm;
        v.pRedBC = Dec2(v.reducaoBase);
    }
    // Three sources for the ST margin and rate. The Simples takes the margin from PERCBASEST only
    // when substribSaida is on. The normal regime under regraMVA takes PERCIVASUBSTRIBSAIDA and
    // the item's own ICMS rate, and otherwise PERCBASEST and the ST rate.
    if (simples) {
        if (parametros.substribSaida) v.pMVAST = Dec2(MVAPorBase(item.percBaseST));
        v.pICMSST = Dec2(item.aliqIcmsST);
    } else if (parametros.regraMVA) {
        v.pMVAST = Dec2(item.percIvaSTSaida);
        v.pICMSST = Dec2(item.aliqIcm);
    } else {
        v.pMVAST = Dec2(MVAPorBase(item.percBaseST));
        v.pICMSST = Dec2(item.aliqIcmsST);
    }
    v.vBCST = Dec2(item.vlrBaseIcmsST);
    v.vICMSST = Dec2(item.vlrIcmsST);
    // The mode depends only on whether the item has a maximum sale price. The Simples groups do
    // not use this field, as STSimples writes a fixed mode.
    v.modBCST = item.precoMaxVenda > 0 ? "0" : "4";
    v.pFCP = Dec2(item.aliqFcp);
    v.vFCP = Dec2(item.valorFcp);
    // FCP-ST is charged on the same base as ICMS-ST, so both tags come from VLRBASEICMSST.
    v.vBCFCPST = Dec2(item.vlrBaseIcmsST);
    v.pFCPST = Dec2(item.aliqFcpST);
    v.vFCPST = Dec2(item.valorFcpST);
    v.vICMSDeson = Dec2(item.vlrIcmsDesonerado);
    v.motDesICMS = item.motivoDesoneracao;
    return v;
}

// FCP of CST 00 and 10. The ICMS10 group only exists with its base, so
// CST 10 writes vBCFCP as well.
void GrupoFCPA(pugi::xml_node grupo, const ItemICMS& item, const Valores& v, const ParametrosICMS& parametros) {
    if (!parametros.layout400) return;
    // All three amounts must be above the 0.001 threshold, so pFCP and vFCP are written together
    // or not at all.
    if (item.vlrIcms > 0.001 && item.aliqFcp > 0.001 && item.valorFcp > 0.001) {
        if (v.cst == "10") Tag(grupo, "vBCFCP", v.vBC);
        Tag(grupo, "pFCP", v.pFCP);
        Tag(grupo, "vFCP", v.vFCP);
    }
}

// FCP of CST 20, 51, 70 and 90, with its base.
void GrupoFCPB(pugi::xml_node grupo, const ItemICMS& item, const Valores& v, const ParametrosICMS& parametros) {
    if (!parametros.layout400) return;
    // Stricter than GrupoFCPA in that the ICMS base must be positive too, since this group always
    // writes it as vBCFCP.
    if (item.vlrIcms > 0 && item.aliqFcp > 0 && item.vlrBaseIcms > 0.001 && item.aliqFcp > 0.001 &&
        item.valorFcp > 0.001) {
        Tag(grupo, "vBCFCP", v.vBC);
        Tag(grupo, "pFCP", v.pFCP);
        Tag(grupo, "vFCP", v.vFCP);
    }
}

// FCP-ST: base, rate and value together or not at all (the layout has no
// group with only some of them); written when there is an FCP-ST value.
void GrupoFCPST(pugi::xml_node grupo, const ItemICMS& item, const Valores& v, const ParametrosICMS& parametros) {
    if (!parametros.layout400) return;
    if (item.vlrIcmsST > 0 && item.aliqFcpST > 0 && item.valorFcpST > 0) {
        Tag(grupo, "vBCFCPST", v.vBCFCPST);
        Tag(grupo, "pFCPST", v.pFCPST);
        Tag(grupo, "vFCPST", v.vFCPST);
    }
}

void Desoneracao(pugi::xml_node grupo, const ItemICMS& item, const Valores& v) {
    // Only the value 1 switches the relief on. The value and its reason are then written as a
    // pair.
    if (item.icmsDesonerado != 1) return;
    Tag(grupo, "vICMSDeson", v.vICMSDeson);
    Tag(grupo, "motDesICMS", v.motDesICMS);
}

void IcmsProprio(pugi::xml_node grupo, const Valores& v) {
    Tag(grupo, "vBC", v.vBC);
    Tag(grupo, "pICMS", v.pICMS);
    Tag(grupo, "vICMS", v.vICMS);
}

// modBCST to vICMSST of CST 10 and 70.
void SubstituicaoTributaria(pugi::xml_node grupo, const Valores& v, const std::string& pICMSST) {
    Tag(grupo, "modBCST", v.modBCST);
    TagSemZero(grupo, "pMVAST", v.pMVAST);
    // The ST base takes the same reduction percentage as the item's own base, and the tag is left
    // out when there is none.
    if (v.reducaoBase > 0) Tag(grupo, "pRedBCST", v.pRedBC);
    Tag(grupo, "vBCST", v.vBCST);
    Tag(grupo, "pICMSST", pICMSST);
    Tag(grupo, "vICMSST", v.vICMSST);
}

// Writes the group of the item's CST: the head common to all of them first, then the tags of that
// CST. A CST that no branch below names gets just orig and CST.
void GerarRegimeNormal(pugi::xml_document& documento, pugi::xml_node icms, const ItemICMS& item,
                       const ParametrosICMS& parametros, const DadosSTRetido& dadosST, ContextoGeracao& contexto) {
    const Valores v = Preparar(item, parametros, false);
    const std::string& cst = v.cst;
    // CST 40, 41 and 50 share one group, so CST 41 is written as ICMS40 with "41" in its CST tag.
    // Other codes name their group directly.
    const std::string nome = Em(cst, {"40", "41", "50"}) ? "ICMS40" : "ICMS" + cst;
    pugi::xml_node grupo = Filho(documento, icms, nome);
    Tag(grupo, "orig", v.orig);
    Tag(grupo, "CST", cst);
    // Under regraMVA CST 10 and 70 take mode 0 instead of 3. CST 30, 40, 41, 50, 60 and 61 get no
    // modBC in either case, as their groups have no ICMS of the item's own.
    if (parametros.regraMVA) {
        if (Em(cst, {"00", "20", "51", "90"})) Tag(grupo, "modBC", "3");
        else if (Em(cst, {"10", "70"})) Tag(grupo, "modBC", "0");
    } else if (Em(cst, {"00", "10", "20", "51", "70", "90"})) {
        Tag(grupo, "modBC", "3");
    }

    if (cst == "00") {
        IcmsProprio(grupo, v);
        GrupoFCPA(grupo, item, v, parametros);
    } else if (cst == "10") {
        IcmsProprio(grupo, v);
        GrupoFCPA(grupo, item, v, parametros);
        // Without substribSaida the ST rate is the item's own ICMS rate. With it, Preparar's
        // choice applies: ALIQICMSST, or again the own rate when regraMVA is on.
        SubstituicaoTributaria(grupo, v, parametros.substribSaida ? v.pICMSST : v.pICMS);
        GrupoFCPST(grupo, item, v, parametros);
    } else if (cst == "20" || cst == "51") {
        Tag(grupo, "pRedBC", v.pRedBC);
        IcmsProprio(grupo, v);
        GrupoFCPB(grupo, item, v, parametros);
        // CST 51 shares the tags of CST 20 except the relief, which only CST 20 writes.
        if (cst == "20") Desoneracao(grupo, item, v);
    } else if (cst == "30") {
        Tag(grupo, "modBCST", v.modBCST);
        TagSemZero(grupo, "pMVAST", v.pMVAST);
        Tag(grupo, "vBCST", v.vBCST);
        Tag(grupo, "pICMSST", v.pICMSST);
        Tag(grupo, "vICMSST", v.vICMSST);
        GrupoFCPST(grupo, item, v, parametros);
        Desoneracao(grupo, item, v);
    } else if (Em(cst, {"40", "41", "50"})) {
        Desoneracao(grupo, item, v);
    } else if (cst == "60") {
        // Sold to another state: the withheld values are not the customer's.
        if (parametros.ufCliente == parametros.ufFilial)
            GrupoICMS::GerarICMSSTRetido(documento, grupo, item, parametros, dadosST, contexto);
    } else if (cst == "61") {
        // The single-phase quantity and its rate per unit need four decimals; the resulting value
        // is money and takes two.
        Tag(grupo, "qBCMonoRet", Xml::FormatarDecimal(4, item.bcMonoRet));
        Tag(grupo, "adRemICMSRet", Xml::FormatarDecimal(4, item.adRemIcmsRet));
        Tag(grupo, "vICMSMonoRet", Dec2(item.icmsMonoRet));
    } else if (cst == "70") {
        Tag(grupo, "pRedBC", v.pRedBC);
        IcmsProprio(grupo, v);
        GrupoFCPB(grupo, item, v, parametros);
        SubstituicaoTributaria(grupo, v, v.pICMSST);
        GrupoFCPST(grupo, item, v, parametros);
        Desoneracao(grupo, item, v);
    } else if (cst == "90") {
        // An NFC-e carries no ICMS-ST in ICMS90 (GrupoICMS::STRecusado).
        IcmsProprio(grupo, v);
        GrupoFCPB(grupo, item, v, parametros);
        Desoneracao(grupo, item, v);
    }
}

// The head of every Simples group. It must come first, before any value tag.
void InicioSimples(pugi::xml_node grupo, const Valores& v) {
    Tag(grupo, "orig", v.orig);
    Tag(grupo, "CSOSN", v.csosn);
}

// The credit is written as fixed zeros: this builder never passes on a Simples credit, whatever
// the item holds.
void CreditoSimples(pugi::xml_node grupo) {
    Tag(grupo, "pCredSN", "0.00");
    Tag(grupo, "vCredICMSSN", "0.00");
}

// Counterpart of SubstituicaoTributaria for CSOSN 201, 202 and 203, with a fixed mode and no base
// reduction.
void STSimples(pugi::xml_node grupo, const Valores& v, const std::string& pICMSST) {
    Tag(grupo, "modBCST", "4");
    TagSemZero(grupo, "pMVAST", v.pMVAST);
    Tag(grupo, "vBCST", v.vBCST);
    Tag(grupo, "pICMSST", pICMSST);
    Tag(grupo, "vICMSST", v.vICMSST);
}

}  // namespace

// --- reading ---------------------------------------------------------------

ItemICMS ItemICMS::Ler(const foundation::SqlQuery& itens) {
    // Reads the row the query stands on, so the caller must have positioned it. The codes are
    // trimmed because they are later cut by position and compared as whole texts; a leading blank
    // would shift the origin and the CST.
    auto texto = [&](const char* nome) { return foundation::Trim(itens.FieldByName(nome).AsString()); };
    auto numero = [&](const char* nome) { return itens.FieldByName(nome).AsFloat(); };
    ItemICMS item;
    item.codTribut = texto("CODTRIBUT");
    item.codCsosn = texto("CODCSOSN");
    item.codProd = texto("CODPROD");
    // The grade and the unit are kept as stored. LerDadosSTRetido trims the unit itself and passes
    // the grade on unchanged.
    item.codGrade = itens.FieldByName("CODGRADE").AsString();
    item.unidadeSaida = itens.FieldByName("UNIDADESAIDA").AsString();
    item.substrib = texto("SUBSTRIB");
    item.motivoDesoneracao = texto("MOTIVODESONERACAO");
    item.icmsDesonerado = itens.FieldByName("ICMSDESONERADO").AsInteger();
    item.quantidade = numero("QTDE");
    item.precoUnit = numero("PRECOUNIT");
    item.vlrBaseIcms = numero("VLRBASEICMS");
    item.aliqIcm = numero("ALIQICM");
    item.vlrIcms = numero("VLRICMS");
    item.baseIcm = numero("BASEICM");
    item.percIvaSTSaida = numero("PERCIVASUBSTRIBSAIDA");
    item.percBaseST = numero("PERCBASEST");
    item.aliqIcmsST = numero("ALIQICMSST");
    item.vlrBaseIcmsST = numero("VLRBASEICMSST");
    item.vlrIcmsST = numero("VLRICMSST");
    item.precoMaxVenda = numero("PRECOMAXVENDA");
    item.aliqFcp = numero("ALIQFCP");
    item.valorFcp = numero("VALORFCP");
    item.aliqFcpST = numero("ALIQFCPST");
    item.valorFcpST = numero("VALORFCPST");
    item.vlrIcmsDesonerado = numero("VLRICMSDESONERADO");
    item.bcMonoRet = numero("BCMONORET");
    item.adRemIcmsRet = numero("ADREMICMSRET");
    item.icmsMonoRet = numero("ICMSMONORET");
    return item;
}

// The answer reaches LerParametros, where it decides whether GerarICMSSTRetido writes
// vICMSSubstituto.
bool GrupoICMS::NotaTecnica2018005v110Vigente(foundation::SqlConnection& conexao) {
    return PortasLeiaute::DataParaDivAtingida(conexao, "NOTATECNICA_2018.005_1.10");
}

namespace {

// The PARAFAT record leaves this column out, so it is read on its own
// (first row, as for the record).
bool MVADoCadastro(foundation::SqlConnection& conexao) {
    foundation::SqlQuery consulta(conexao, "SELECT USARMVACADPRODREDUCAOBASE FROM PARAFAT");
    consulta.Open();
    return !consulta.Eof() && foundation::Trim(consulta.FieldByName("USARMVACADPRODREDUCAOBASE").AsString()) == "S";
}

}  // namespace

// Gathers the settings and the two states that the writers need, so that the writing step makes no
// look-ups of its own.
ParametrosICMS GrupoICMS::LerParametros(foundation::SqlConnection& conexao, foundation::SqlQuery& cabecalho,
                                        const ContextoGeracao& contexto) {
    auto parametrosBO = foundation::TParametrosBO::getInstancia(&conexao);
    ParametrosICMS p;
    auto paracad = parametrosBO->getParacad();
    p.substribSaida = paracad && foundation::Trim(paracad->Substribsaida) == "S";
    // regraMVA needs three things: Substribsaida set to "S", the PARAFAT option set to "S", and an
    // operation not marked ICMSBASEREDUZIDA. The cheaper test comes first, so the two queries run
    // only when substribSaida is on.
    if (p.substribSaida && MVADoCadastro(conexao)) {
        foundation::SqlQuery operacao(conexao, "SELECT * FROM CDOPERC WHERE CDOPERC.CODOPER = :PCODOPER ");
        operacao.ParamByName("PCODOPER").SetString(cabecalho.FieldByName("CODOPER").AsString());
        operacao.Open();
        // A missing operation, or a table without this column, counts as not reduced and leaves
        // regraMVA on. HasColumn must come before the read, as the query is a SELECT *.
        const bool baseReduzida = !operacao.Eof() && operacao.HasColumn("ICMSBASEREDUZIDA") &&
                                  foundation::Trim(operacao.FieldByName("ICMSBASEREDUZIDA").AsString()) == "S";
        p.regraMVA = !baseReduzida;
    }

    // The company of the generation context wins, and the header's is used only when that is
    // empty. The per-company settings below are read with this code.
    const std::string empresa =
        contexto.codEmpresa.empty() ? cabecalho.FieldByName("CODEMPRESA").AsString() : contexto.codEmpresa;
    auto paranfce = parametrosBO->getParanfce(empresa);
    // The NFC-e parameters of the company decide the layout, and the context's version counts only
    // when there is no such record. FCP and FCP-ST tags depend on this flag.
    p.layout400 = (paranfce ? paranfce->Versaolayout : contexto.versaoLayout) == "4.00";

    // The same option is stored under separate keys for the two document models, chosen by the
    // module of the session.
    const std::string chaveSTRetido = foundation::GetSessao().getModulo() == "NFC"
                                          ? "ENVIARDADOS_STRET_ICMSSUBSTITUTO_NFCE"
                                          : "ENVIARDADOS_STRET_ICMSSUBSTITUTO_NFE";
    p.enviarSTRetido =
        foundation::TParaDivEmp::LerCampoInteger(parametrosBO->getParaDivEmp(empresa, chaveSTRetido).get()) == 1;
    p.enviarICMSEfetivo =
        foundation::TParaDivEmp::LerCampoInteger(parametrosBO->getParaDivEmp(empresa, "ENVIAR_ICMSEFETIVO").get()) ==
        1;
    p.notaTecnica2018005 = NotaTecnica2018005v110Vigente(conexao);
    // Both states are trimmed because they are compared as texts: a padded "SP " would make a sale
    // within the state look like one to another state and drop the CST 60 values.
    p.ufFilial = foundation::Trim(foundation::GetSessao().getFilialLogada()->Estado);
    p.ufCliente = foundation::Trim(cabecalho.FieldByName("ESTADO").AsString());
    return p;
}

// An empty function restores the default query, so the shared one is never left empty by this
// call. A replacement applies to all threads from the next item read.
void GrupoICMS::DefinirConsultaSTRetido(ConsultaSTRetido consulta) {
    std::lock_guard<std::mutex> trava(MutexConsulta());
    ConsultaAtual() = consulta ? std::move(consulta) : &GrupoTransporteNFe::ValoresSTRetido;
}

// Collects the withheld values per unit together with the rates; GerarICMSSTRetido multiplies them
// by the quantity later. UsaSTRetido should be asked first, as this runs several queries.
DadosSTRetido GrupoICMS::LerDadosSTRetido(foundation::SqlConnection& conexao, const ItemICMS& item,
                                          foundation::SqlQuery& cabecalho, const ParametrosICMS& parametros) {
    DadosSTRetido dados;
    auto unidade = foundation::TUnidadeBO::getInstancia().buscaUnidade(foundation::Trim(item.unidadeSaida), conexao);
    // When the unit is not found the factor keeps its initial value.
    if (unidade) dados.fatorConversao = unidade->GetFatorconversao();

    ConsultaSTRetido consulta;
    {
        // The function is copied under the lock and called after its release. Threads therefore do
        // not wait for one another's queries, and a replacement made meanwhile does not disturb
        // this item.
        std::lock_guard<std::mutex> trava(MutexConsulta());
        consulta = ConsultaAtual();
    }
    if (consulta) {
        const foundation::DateTime emissao = cabecalho.FieldByName("DT_EMISSAO").AsDateTime();
        // The same query is asked twice, and only the flag differs: false fills the ST values and
        // true the FCP ones.
        consulta(conexao, dados.st.base, dados.st.valor, emissao, item.codProd, item.codGrade, false,
                 dados.st.aliquotaFCP, dados.st.icmsProprio);
        consulta(conexao, dados.fcp.base, dados.fcp.valor, emissao, item.codProd, item.codGrade, true,
                 dados.fcp.aliquotaFCP, dados.fcp.icmsProprio);
    }

    dados.aliquotaICMSEstado = AliquotasICMS::AliquotaICMSEstado(conexao, parametros.ufFilial);
    // The tax profile is the more specific source, matching company and operation as well, so it
    // is asked first. The rate by product and state is the fallback when the profile gives 0.
    dados.aliquotaFCP = AliquotasICMS::AliquotaFCPPerfil(conexao, item.codProd,
                                                         cabecalho.FieldByName("CODEMPRESA").AsString(),
                                                         cabecalho.FieldByName("CODOPER").AsString(),
                                                         parametros.ufFilial);
    if (dados.aliquotaFCP == 0) dados.aliquotaFCP = AliquotasICMS::AliquotaFCPUF(conexao, item.codProd, parametros.ufFilial);
    return dados;
}

// --- writing ---------------------------------------------------------------

bool GrupoICMS::UsaSTRetido(const ItemICMS& item, const ParametrosICMS& parametros, const std::string& crt) {
    if (item.substrib != "S") return false;
    const std::string cst = Trecho(item.codTribut, 1, 2);
    if (crt == "1" && cst != "61") return Trecho(item.codCsosn, 1, 3) == "500";
    return cst == "60" && parametros.ufCliente == parametros.ufFilial;
}

void GrupoICMS::GerarGrupoICMS(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                               pugi::xml_node imposto, foundation::SqlQuery& itens, foundation::SqlQuery& cabecalho,
                               ContextoGeracao& contexto, const std::string& crt, std::string& erro) {
    // Cleared first so that a message left by an earlier item is not taken for this one's.
    erro.clear();
    const ItemICMS item = ItemICMS::Ler(itens);
    // The refusal comes before the parameters are read and before any node is created, so a
    // refused item adds no ICMS element and changes no sum. The caller learns of it only through
    // `erro`.
    if (const std::string grupo = STRecusado(item, crt); !grupo.empty()) {
        erro = "O item " + std::to_string(Xml::ItemEmMontagem(documento)) + ", produto " + item.codProd +
               ", da nota fiscal " + cabecalho.FieldByName("NUMNF").AsString() + " tem ICMS-ST (base " +
               Dec2(item.vlrBaseIcmsST) + ", valor " + Dec2(item.vlrIcmsST) + ") no " + grupo +
               ", que a NFC-e não aceita; confira a tributação do item.";
        return;
    }
    const ParametrosICMS parametros = LerParametros(conexao, cabecalho, contexto);
    const DadosSTRetido dadosST =
        UsaSTRetido(item, parametros, crt) ? LerDadosSTRetido(conexao, item, cabecalho, parametros) : DadosSTRetido{};
    EscreverGrupoICMS(documento, imposto, item, parametros, dadosST, contexto, crt);
}

std::string GrupoICMS::STRecusado(const ItemICMS& item, const std::string& crt) {
    // Amounts count only once they reach a cent after rounding: 0.004 is treated as zero and 0.006
    // is not. Either the base or the value is enough to go on to the code test.
    const auto centavos = [](double valor) { return std::llround(valor * 100) != 0; };
    if (!centavos(item.vlrBaseIcmsST) && !centavos(item.vlrIcmsST)) return "";
    const std::string cst = Trecho(item.codTribut, 1, 2);
    // Returns the name of the refusing group, which goes into the message, or an empty text when
    // the item may proceed. CST 61 is judged as normal regime even when crt is "1", as in
    // EscreverGrupoICMS.
    if (crt == "1" && cst != "61") return Trecho(item.codCsosn, 1, 3) == "900" ? "CSOSN 900" : "";
    return cst == "90" ? "CST 90" : "";
}

bool GrupoICMS::SimplesSemGrupo(const ItemICMS& item, const std::string& crt) {
    // Tells whether a Simples item has a CSOSN for which EscreverGrupoICMS would leave the ICMS
    // element empty. The list below repeats the codes handled there, and the two must be changed
    // together.
    if (!(crt == "1" && Trecho(item.codTribut, 1, 2) != "61")) return false;
    return !Em(Trecho(item.codCsosn, 1, 3), {"101", "102", "103", "300", "400", "201", "202", "203", "500", "900"});
}

namespace {

// The values of the group the item wrote that the note's totals sum, with
// the item's own values before rounding.
void SomarGrupo(pugi::xml_node icms, const ItemICMS& item, SomasItens& somas) {
    // The ICMS element holds a single group, so its first child is the one just written. With no
    // group this is a null pugixml node, whose child look-ups also give null nodes, and nothing is
    // summed.
    const pugi::xml_node grupo = icms.first_child();
    // The `soma` references point into the context's sums, so adding through this table changes
    // the note's totals. Only tags present in the group count: an item of CST 40 with a value in
    // VLRBASEICMS adds nothing to the base.
    const struct {
        const char* nome;
        SomaItens& soma;
        double bruto;
    } valores[] = {
        {"vBC", somas.baseICMS, item.vlrBaseIcms},       {"vICMS", somas.icms, item.vlrIcms},
        {"vICMSDeson", somas.desonerado, item.vlrIcmsDesonerado}, {"vFCP", somas.fcp, item.valorFcp},
        {"vBCST", somas.baseST, item.vlrBaseIcmsST},     {"vICMSST", somas.icmsST, item.vlrIcmsST},
        {"vFCPST", somas.fcpST, item.valorFcpST},
    };
    for (const auto& v : valores)
        if (const pugi::xml_node no = grupo.child(v.nome)) v.soma.Somar(no, v.bruto);
}

}  // namespace

void GrupoICMS::EscreverGrupoICMS(pugi::xml_document& documento, pugi::xml_node imposto, const ItemICMS& item,
                                  const ParametrosICMS& parametros, const DadosSTRetido& dadosST,
                                  ContextoGeracao& contexto, const std::string& crt) {
    pugi::xml_node icms = Filho(documento, imposto, "ICMS");
    const std::string cst = Trecho(item.codTribut, 1, 2);
    // CST 61 takes the normal-regime path even for a Simples company, since the Simples branches
    // have no single-phase group. Other items of crt "1" are chosen by CSOSN.
    if (!(crt == "1" && cst != "61")) {
        GerarRegimeNormal(documento, icms, item, parametros, dadosST, contexto);
    } else {
        const std::string csosn = Trecho(item.codCsosn, 1, 3);
        if (csosn == "101") GerarICMSSN101(documento, icms, item);
        else if (Em(csosn, {"102", "103", "300", "400"})) GerarICMSSN102(documento, icms, item);
        else if (csosn == "201") GerarICMSSN201(documento, icms, item, parametros);
        else if (Em(csosn, {"202", "203"})) GerarICMSSN202(documento, icms, item, parametros);
        else if (csosn == "500") GerarICMSSN500(documento, icms, item, parametros, dadosST, contexto);
        else if (csosn == "900") GerarICMSSN900(documento, icms, item, parametros);
    }
    // Has to run after the group is complete, because it reads the written tags back.
    SomarGrupo(icms, item, contexto.somas);
}

void GrupoICMS::GerarICMSSN101(pugi::xml_document& documento, pugi::xml_node icms, const ItemICMS& item) {
    // Default parameters are enough here and in ICMSSN102: they affect only the ST margin and
    // rate, which these groups do not write.
    const Valores v = Preparar(item, ParametrosICMS{}, true);
    pugi::xml_node grupo = Filho(documento, icms, "ICMSSN101");
    InicioSimples(grupo, v);
    CreditoSimples(grupo);
}

void GrupoICMS::GerarICMSSN102(pugi::xml_document& documento, pugi::xml_node icms, const ItemICMS& item) {
    const Valores v = Preparar(item, ParametrosICMS{}, true);
    InicioSimples(Filho(documento, icms, "ICMSSN102"), v);
}

void GrupoICMS::GerarICMSSN201(pugi::xml_document& documento, pugi::xml_node icms, const ItemICMS& item,
                               const ParametrosICMS& parametros) {
    const Valores v = Preparar(item, parametros, true);
    pugi::xml_node grupo = Filho(documento, icms, "ICMSSN201");
    InicioSimples(grupo, v);
    // The credit tags follow the ST tags in this group; ICMSSN202 is the same without them.
    STSimples(grupo, v, v.pICMSST);
    CreditoSimples(grupo);
}

void GrupoICMS::GerarICMSSN202(pugi::xml_document& documento, pugi::xml_node icms, const ItemICMS& item,
                               const ParametrosICMS& parametros) {
    const Valores v = Preparar(item, parametros, true);
    pugi::xml_node grupo = Filho(documento, icms, "ICMSSN202");
    InicioSimples(grupo, v);
    STSimples(grupo, v, v.pICMSST);
}

void GrupoICMS::GerarICMSSN500(pugi::xml_document& documento, pugi::xml_node icms, const ItemICMS& item,
                               const ParametrosICMS& parametros, const DadosSTRetido& dadosST,
                               ContextoGeracao& contexto) {
    const Valores v = Preparar(item, parametros, true);
    pugi::xml_node grupo = Filho(documento, icms, "ICMSSN500");
    InicioSimples(grupo, v);
    // The withheld values are added after the head and only when the item's SUBSTRIB is "S";
    // otherwise the group stays with orig and CSOSN.
    GerarICMSSTRetido(documento, grupo, item, parametros, dadosST, contexto);
}

void GrupoICMS::GerarICMSSN900(pugi::xml_document& documento, pugi::xml_node icms, const ItemICMS& item,
                               const ParametrosICMS& parametros) {
    const Valores v = Preparar(item, parametros, true);
    pugi::xml_node grupo = Filho(documento, icms, "ICMSSN900");
    InicioSimples(grupo, v);
    // ICMSSN900 carries the item's own ICMS with a fixed mode. ParametrosICMS changes nothing that
    // is written here.
    Tag(grupo, "modBC", "0");
    IcmsProprio(grupo, v);
    // An NFC-e carries no ICMS-ST in ICMSSN900 (GrupoICMS::STRecusado).
    CreditoSimples(grupo);
}

void GrupoICMS::GerarICMSSTRetido(pugi::xml_document&, pugi::xml_node grupo, const ItemICMS& item,
                                  const ParametrosICMS& parametros, const DadosSTRetido& dadosST,
                                  ContextoGeracao& contexto) {
    // Shared by CST 60 and CSOSN 500. It writes up to three blocks in order, the withheld ST, the
    // withheld FCP and the effective ICMS, and adds the FCP to the totals of the context.
    if (item.substrib != "S") return;
    // The withheld values are per base unit while the item is sold in its own unit: 2 boxes with a
    // factor of 12 give 24 units.
    const double quantidade = item.quantidade * dadosST.fatorConversao;
    // pST is the final consumer's rate, FCP included: 18 for the state plus 2 of FCP gives 20.
    const double aliquotaST = dadosST.aliquotaICMSEstado + dadosST.aliquotaFCP;

    if (parametros.enviarSTRetido) {
        const ValoresSTRetidoUnitario& st = dadosST.st;
        // Without a withheld ST value the tags are still written, with zeros, so base, rate and
        // value remain consistent with each other.
        const bool comST = st.valor > 0;
        Tag(grupo, "vBCSTRet", Dec2(comST ? st.base * quantidade : 0));
        Tag(grupo, "pST", Dec2(comST ? aliquotaST : 0));
        if (parametros.notaTecnica2018005)
            Tag(grupo, "vICMSSubstituto", Dec2(st.icmsProprio > 0 ? st.icmsProprio * quantidade : 0));
        Tag(grupo, "vICMSSTRet", Dec2(comST ? st.valor * quantidade : 0));
    }

    double base = dadosST.fcp.base;
    double valor = dadosST.fcp.valor;
    double aliquota = dadosST.fcp.aliquotaFCP;
    // The rate stored with the withheld FCP wins; the looked-up one only fills its absence.
    if (aliquota == 0) aliquota = dadosST.aliquotaFCP;
    if (aliquota > 0) {
        // A missing value is derived from the base before rounding. The base is then worked back
        // from the rounded value so that the three figures agree: 10.33 at 2% gives 0.2066,
        // rounded to 0.21, and 0.21 * 100 / 2 makes the base 10.50.
        if (valor == 0 && base > 0) valor = base * aliquota / 100;
        base = foundation::Arredondar(2, base);
        valor = foundation::Arredondar(2, valor);
        if (base > 0 && valor > 0) {
            const double baseCalculada = foundation::Arredondar(2, valor * 100 / aliquota);
            if (std::fabs(baseCalculada - base) > 0.001) base = baseCalculada;
        }
    }
    if (valor > 0 && base > 0 && aliquota > 0) {
        // The quantity is applied after the unit figures were settled: 10.50 and 0.21 for 3 units
        // become 31.50 and 0.63, still 2%.
        base = foundation::Arredondar(2, base * quantidade);
        valor = foundation::Arredondar(2, valor * quantidade);
        Tag(grupo, "vBCFCPSTRet", Dec2(base));
        Tag(grupo, "pFCPSTRet", Dec2(aliquota));
        Tag(grupo, "vFCPSTRet", Dec2(valor));
        // Summed here because SomarGrupo does not look at vFCPSTRet. The amount added is the
        // rounded one, equal to the tag.
        contexto.totalFCPSTRetido += valor;
    } else if (valor == 0 && item.valorFcp > 0) {
        // With no withheld FCP value, the item's own FCP goes into totalFCP, though no tag is
        // written for it here.
        contexto.totalFCP += item.valorFcp;
    }

    if (parametros.enviarICMSEfetivo) {
        // Uses the sale unit for both price and quantity, so the conversion factor does not apply.
        const double baseEfetiva = item.precoUnit * item.quantidade;
        // The effective base is the full sale value, so nothing is reduced.
        Tag(grupo, "pRedBCEfet", Dec2(0));
        // For 3 units at 10.00 and a state rate of 18, the base is 30.00 and the effective ICMS
        // 5.40. The rate excludes FCP, unlike pST, and the value is computed from the unrounded
        // base.
        Tag(grupo, "vBCEfet", Dec2(baseEfetiva));
        Tag(grupo, "pICMSEfet", Dec2(dadosST.aliquotaICMSEstado));
        Tag(grupo, "vICMSEfet", Dec2(baseEfetiva * dadosST.aliquotaICMSEstado / 100));
    }
}

}  // namespace emission
