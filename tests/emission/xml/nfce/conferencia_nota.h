#pragma once
// A generated note judged from outside: every value is read back from the
// note's text with XPath and checked with this file's own arithmetic
// against SEFAZ's rules for an NFC-e 4.00, so the judge shares nothing with
// the generation it judges.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "support/xml_schema.h"

namespace testgeracao {

namespace detail {

inline long long CentavosXPath(pugi::xml_node contexto, const std::string& expressao) {
    return std::llround(pugi::xpath_query(("sum(" + expressao + ")").c_str()).evaluate_number(contexto) * 100);
}

inline double NumeroXPath(pugi::xml_node contexto, const std::string& caminho) {
    return pugi::xpath_query(("number(" + caminho + ")").c_str()).evaluate_number(contexto);
}

inline std::string Reais(long long centavos) {
    const long long a = centavos < 0 ? -centavos : centavos;
    std::string c = std::to_string(a % 100);
    if (c.size() < 2) c.insert(0, "0");
    return (centavos < 0 ? "-" : "") + std::to_string(a / 100) + "." + c;
}

}  // namespace detail

// Every total of the note that sums a value of its items, against the sum
// of what the items write, both read back from the note: "" when all agree
// to the cent, else one line per total that differs.
inline std::string TotaisDiferentesDosItens(const std::string& nota) {
    pugi::xml_document documento;
    if (!documento.load_string(nota.c_str())) return "the note is not XML";
    const pugi::xml_node infNFe = documento.select_node("//infNFe").node();
    const auto centavos = [&infNFe](const std::string& caminho) { return detail::CentavosXPath(infNFe, caminho); };
    const std::string mercadorias = "det[not(imposto/ISSQN)]";
    const std::string servicos = "det[imposto/ISSQN]";
    const std::vector<std::pair<std::string, std::string>> pares = {
        {"total/ICMSTot/vBC", "det/imposto/ICMS/*/vBC"},
        {"total/ICMSTot/vICMS", "det/imposto/ICMS/*/vICMS"},
        {"total/ICMSTot/vICMSDeson", "det/imposto/ICMS/*/vICMSDeson"},
        {"total/ICMSTot/vFCP", "det/imposto/ICMS/*/vFCP"},
        {"total/ICMSTot/vBCST", "det/imposto/ICMS/*/vBCST"},
        {"total/ICMSTot/vST", "det/imposto/ICMS/*/vICMSST"},
        {"total/ICMSTot/vFCPST", "det/imposto/ICMS/*/vFCPST"},
        {"total/ICMSTot/vFCPSTRet", "det/imposto/ICMS/*/vFCPSTRet"},
        {"total/ICMSTot/vProd", mercadorias + "/prod/vProd"},
        {"total/ICMSTot/vFrete", "det/prod/vFrete"},
        {"total/ICMSTot/vSeg", "det/prod/vSeg"},
        {"total/ICMSTot/vDesc", "det/prod/vDesc"},
        {"total/ICMSTot/vOutro", "det/prod/vOutro"},
        {"total/ICMSTot/vIPI", "det/imposto/IPI/*/vIPI"},
        {"total/ICMSTot/vII", "det/imposto/II/vII"},
        {"total/ICMSTot/vPIS", mercadorias + "/imposto/PIS/*/vPIS"},
        {"total/ICMSTot/vCOFINS", mercadorias + "/imposto/COFINS/*/vCOFINS"},
        {"total/ISSQNtot/vServ", servicos + "/prod/vProd"},
        {"total/ISSQNtot/vBC", "det/imposto/ISSQN/vBC"},
        {"total/ISSQNtot/vISS", "det/imposto/ISSQN/vISSQN"},
        {"total/ISSQNtot/vPIS", servicos + "/imposto/PIS/*/vPIS"},
        {"total/ISSQNtot/vCOFINS", servicos + "/imposto/COFINS/*/vCOFINS"},
        {"total/ISSQNtot/vISSRet", "det/imposto/ISSQN/vISSRet"},
    };
    std::string diferencas;
    for (const auto& [total, itens] : pares) {
        const long long escrito = centavos(total);
        const long long soma = centavos(itens);
        if (escrito != soma)
            diferencas += total + " " + std::to_string(escrito) + " != items " + std::to_string(soma) + "\n";
    }
    return diferencas;
}

// Every rule the note breaks, one line each ("" when none): the schema,
// the totals against their items, vNF against the totals that make it,
// each item's own values (qCom x vUnCom, vDesc <= vProd, a net value not
// below zero, vBC x pICMS, the ISS base), the groups an NFC-e may carry,
// and the payments against vNF.
inline std::string RegrasDaNota(const std::string& nota) {
    std::string erros = testsupport::ValidateAgainstSchema(nota, "nfe_v4.00.xsd");
    if (!erros.empty()) erros = "schema: " + erros + "\n";
    erros += TotaisDiferentesDosItens(nota);
    pugi::xml_document documento;
    if (!documento.load_string(nota.c_str())) return erros;
    const pugi::xml_node infNFe = documento.select_node("//infNFe").node();
    using detail::CentavosXPath;
    using detail::Reais;

    // vNF: the layout's formula, the desonerated ICMS taken off or not.
    const auto t = [&infNFe](const char* nome) { return CentavosXPath(infNFe, std::string("total/ICMSTot/") + nome); };
    const long long soma = t("vProd") - t("vDesc") + t("vST") + t("vFCPST") + t("vFrete") + t("vSeg") + t("vOutro") +
                           t("vII") + t("vIPI") + t("vIPIDevol") + CentavosXPath(infNFe, "total/ISSQNtot/vServ");
    if (t("vNF") != soma && t("vNF") != soma - t("vICMSDeson"))
        erros += "vNF " + Reais(t("vNF")) + " != " + Reais(soma) + " (or " + Reais(soma - t("vICMSDeson")) + ")\n";
    // An NFC-e has no IPI and no import tax.
    if (t("vIPI") != 0 || t("vII") != 0) erros += "vIPI/vII on an NFC-e\n";

    for (pugi::xml_node det : infNFe.children("det")) {
        const std::string n = std::string("item ") + det.attribute("nItem").value() + ": ";
        const auto p = [&det](const char* nome) { return CentavosXPath(det, std::string("prod/") + nome); };
        const double qCom = detail::NumeroXPath(det, "prod/qCom");
        const double vUnCom = detail::NumeroXPath(det, "prod/vUnCom");
        if (std::llabs(p("vProd") - std::llround(qCom * vUnCom * 100)) > 1)
            erros += n + "vProd " + Reais(p("vProd")) + " is not qCom x vUnCom\n";
        if (p("vDesc") > p("vProd")) erros += n + "vDesc " + Reais(p("vDesc")) + " > vProd " + Reais(p("vProd")) + "\n";
        if (p("vProd") - p("vDesc") + p("vFrete") + p("vSeg") + p("vOutro") < 0) erros += n + "net value below zero\n";
        for (pugi::xml_node g : det.child("imposto").child("ICMS").children()) {
            const std::string grupo = g.name();
            if (g.child("vBC") && g.child("pICMS") && g.child("vICMS")) {
                const double calculado = g.child("vBC").text().as_double() * g.child("pICMS").text().as_double();
                if (std::llabs(std::llround(calculado) - CentavosXPath(g, "vICMS")) > 1)
                    erros += n + grupo + " vICMS " + g.child_value("vICMS") + " is not vBC x pICMS\n";
            }
            // CST 90 and CSOSN 900 of an NFC-e carry no ICMS-ST (SEFAZ 381, 385).
            if (grupo == "ICMS90" || grupo == "ICMSSN900")
                for (const char* st : {"modBCST", "pMVAST", "pRedBCST", "vBCST", "pICMSST", "vICMSST", "vBCFCPST",
                                       "pFCPST", "vFCPST"})
                    if (g.child(st)) erros += n + grupo + " carries " + st + "\n";
        }
        if (const pugi::xml_node iss = det.child("imposto").child("ISSQN"); iss && iss.child("vAliq").text().as_double() > 0) {
            const long long base = p("vProd") - p("vDesc") + p("vOutro");
            if (std::llabs(CentavosXPath(iss, "vBC") - base) > 1)
                erros += n + "ISSQN vBC " + iss.child_value("vBC") + " is not vProd - vDesc + vOutro " + Reais(base) + "\n";
        }
    }

    const long long pago = CentavosXPath(infNFe, "pag/detPag/vPag") - CentavosXPath(infNFe, "pag/vTroco");
    if (pago != t("vNF")) erros += "payments " + Reais(pago) + " != vNF " + Reais(t("vNF")) + "\n";
    return erros;
}

}  // namespace testgeracao
