// consultanota "<URL>" "<cUF>;<versão>" "<consSitNFe>" "<retorno retConsSitNFe>"
// cartacorrecao "<URL>" "<cUF>;<versão>" "<envEvento assinado>" "<retorno retEnvEvento>"
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "access_key.h"
#include "answers.h"
#include "certificate.h"
#include "fatal.h"
#include "run.h"
#include "settings.h"
#include "store.h"
#include "xml_signature.h"
#include "xml_text.h"

namespace standin {

namespace {

using nlohmann::json;

// Builds the same form as Settle does for notes: cUF "35" in 2024 gives "35", "1", "24" and the
// number from NextNumber(10). Each call takes a new number from the store, so call it only when a
// protocol is really given.
std::string NewProtocol(Store& store, const std::string& cUF) {
    return cUF + "1" + BrasiliaNow().substr(2, 2) + store.NextNumber(10);
}

// retEvento of one event, as SEFAZ answers it.
void AppendRetEvento(pugi::xml_node parent, const std::string& tpAmb, const std::string& cOrgao, int cStat,
                     const std::string& motivo, const std::string& key, const std::string& tpEvento,
                     const std::string& nSeqEvento, const std::string& nProt) {
    pugi::xml_node ret = parent.append_child("retEvento");
    ret.append_attribute("versao") = "1.00";
    pugi::xml_node inf = ret.append_child("infEvento");
    AddText(inf, "tpAmb", tpAmb);
    AddText(inf, "verAplic", kVerAplic);
    AddText(inf, "cOrgao", cOrgao);
    AddText(inf, "cStat", std::to_string(cStat));
    AddText(inf, "xMotivo", motivo.empty() ? UsualMotivo(cStat) : motivo);
    // Values from the request are repeated only when well formed; a malformed key or event type is
    // left out of the answer.
    if (IsDigits(key, 44)) AddText(inf, "chNFe", key);
    if (IsDigits(tpEvento, 6)) AddText(inf, "tpEvento", tpEvento);
    if (cStat == 135 || cStat == 155) AddText(inf, "xEvento", "Cancelamento registrado");
    // IsDigits with the text's own length asks whether it is all digits. "1" and "20" pass; "0",
    // "01" and "100" are left out.
    if (!nSeqEvento.empty() && IsDigits(nSeqEvento, nSeqEvento.size()) && nSeqEvento.size() <= 2 && nSeqEvento[0] != '0') {
        AddText(inf, "nSeqEvento", nSeqEvento);
    }
    AddText(inf, "dhRegEvento", BrasiliaNow());
    if (!nProt.empty()) AddText(inf, "nProt", nProt);
}

// A cancellation event SEFAZ holds for a note although it never came
// through here (scenario word "cancelada"): built and signed now.
json MadeUpCancellation(Run& run, const std::string& key, const std::string& tpAmb, const std::string& cUF,
                        const std::string& nProtNote) {
    // Builds an envEvento, signs its text, parses the result and returns the event with its
    // retEvento, in the shape CartaCorrecao stores under "event". ConsultaNota can therefore
    // answer both alike. The key must already be known to have 44 digits.
    pugi::xml_document doc;
    pugi::xml_node root = NewAnswer(doc, "envEvento", "1.00");
    AddText(root, "idLote", "1");
    pugi::xml_node evento = root.append_child("evento");
    evento.append_attribute("versao") = "1.00";
    pugi::xml_node inf = evento.append_child("infEvento");
    // "ID", the event type 110111, the 44-digit key and the sequence 01 make 2 + 6 + 44 + 2 = 54
    // characters. Type and sequence must agree with tpEvento and nSeqEvento below.
    inf.append_attribute("Id") = ("ID110111" + key + "01").c_str();
    AddText(inf, "cOrgao", cUF);
    AddText(inf, "tpAmb", tpAmb);
    // In the access key the first 6 digits are the state code and the year and month; the issuer's
    // 14-digit CNPJ follows.
    AddText(inf, "CNPJ", key.substr(6, 14));
    AddText(inf, "chNFe", key);
    AddText(inf, "dhEvento", BrasiliaNow());
    AddText(inf, "tpEvento", "110111");
    AddText(inf, "nSeqEvento", "1");
    AddText(inf, "verEvento", "1.00");
    pugi::xml_node det = inf.append_child("detEvento");
    det.append_attribute("versao") = "1.00";
    AddText(det, "descEvento", "Cancelamento");
    AddText(det, "nProt", nProtNote);
    AddText(det, "xJust", "Cancelamento registrado diretamente na SEFAZ");

    const Certificate certificate = Certificate::Load(run.settings);
    const std::string signedText = SignElements(AnswerText(doc, false), "infEvento", certificate, "evento de cancelamento");
    pugi::xml_document signedDoc;
    // parse_ws_pcdata keeps text nodes made only of white space. Without it they would vanish, and
    // the event written back to text could differ from what was signed.
    signedDoc.load_string(signedText.c_str(), pugi::parse_default | pugi::parse_ws_pcdata);

    pugi::xml_document answer;
    // Only a parent for AppendRetEvento to append to; the element itself is not part of what is
    // returned.
    pugi::xml_node holder = answer.append_child("holder");
    AppendRetEvento(holder, tpAmb, cUF, 135, "", key, "110111", "1", NewProtocol(run.store, cUF));
    return {{"cStat", 135},
            {"evento", ElementText(signedDoc.document_element().child("evento"))},
            {"retEvento", ElementText(holder.child("retEvento"))}};
}

}  // namespace

// Answers what is known of one note. The stored note is copied, adjusted by the scenario decision
// if there is one, and then written either as cancelled, with the event attached, or with its own
// status. A note with neither protocol nor event, and no decision, gets 217.
void ConsultaNota(Run& run) {
    const ServiceArguments a = ParseServiceArguments(run.args);
    Request request;
    LoadRequest(request, a.request, "consSitNFe");
    const std::string key = request.root.child("chNFe").text().as_string();
    run.directives = run.scenario.For(key, "consultanota");
    const Directives& d = run.directives;
    run.Proceed(d);
    Certificate::Load(run.settings);

    // The header repeats the key and MadeUpCancellation cuts the CNPJ out of it, so both rely on
    // the 44 digits checked here.
    if (!IsDigits(key, 44)) throw Fatal("Chave de acesso inválida em " + a.request.string() + ": \"" + key + "\"");
    std::string tpAmb = request.root.child("tpAmb").text().as_string();
    if (tpAmb != "1" && tpAmb != "2") tpAmb = "2";
    const std::string versao = "4.00";  // the layout this SEFAZ answers in, whatever the request claims

    pugi::xml_document doc;
    auto header = [&](int cStat, const std::string& motivo) {
        pugi::xml_node r = NewAnswer(doc, "retConsSitNFe", versao);
        AddText(r, "tpAmb", tpAmb);
        AddText(r, "verAplic", kVerAplic);
        AddText(r, "cStat", std::to_string(cStat));
        AddText(r, "xMotivo", motivo.empty() ? UsualMotivo(cStat) : motivo);
        AddText(r, "cUF", a.cUF);
        AddText(r, "dhRecbto", BrasiliaNow());
        AddText(r, "chNFe", key);
        return r;
    };
    auto answer = [&]() {
        run.files.emplace_back(a.answer, AnswerText(doc, d.declaracaoDupla));
        run.output += "Retorno da SEFAZ gravado em " + a.answer.string() + "\n";
        run.store.Save();
    };
    // The defaults serve notes that CartaCorrecao stored with little more than an event. cStat has
    // no default, so every path that gets here must have set it.
    auto protocolOf = [&](const json& note) {
        Protocol p;
        p.key = d.outraChave ? (d.outraChave->empty() ? AnotherKey(key) : *d.outraChave) : key;
        p.tpAmb = note.value("tpAmb", tpAmb);
        p.dhRecbto = note.value("dhRecbto", BrasiliaNow());
        p.nProt = note.value("nProt", "");
        p.digVal = note.value("digVal", "");
        p.cStat = note["cStat"].get<int>();
        p.xMotivo = note.value("xMotivo", UsualMotivo(p.cStat));
        return p;
    };

    if (std::string problem = SchemaProblem(request.text, run.settings.schemas / "consSitNFe_v4.00.xsd"); !problem.empty()) {
        run.output += "Pedido fora do schema: " + problem + "\n";
        header(215, "");
        return answer();
    }

    json& notes = run.store.Data()["notes"];
    // A copy, not a reference: the changes the scenario makes below shape this answer but are not
    // written back to the stored note. Protocol numbers taken on the way do stay used, as answer()
    // saves the store.
    json note = notes.contains(key) ? notes[key] : json::object();
    const bool hasProtocol = note.contains("nProt");
    if (d.decision) {
        const Decision& decision = *d.decision;
        if (decision.kind == Decision::Kind::Rejeita) {
            header(decision.cStat, decision.motivo);
            return answer();
        }
        if (decision.kind == Decision::Kind::Cancelada) {
            if (!hasProtocol) {
                // Replaces the whole copy with an authorised note, because a cancellation needs a
                // protocol to refer to. This has to come before the next step, which reads nProt.
                note = {{"cStat", 100}, {"xMotivo", UsualMotivo(100)}, {"nProt", NewProtocol(run.store, a.cUF)},
                        {"dhRecbto", BrasiliaNow()}, {"tpAmb", tpAmb}};
            }
            // A cancellation that really came through CartaCorrecao is kept; one is made up only
            // when there is none.
            if (!note.contains("event")) note["event"] = MadeUpCancellation(run, key, tpAmb, a.cUF, note["nProt"].get<std::string>());
        } else {
            // autoriza / denega: the note's own protocol when SEFAZ has one, else a new one
            const std::string motivo = decision.motivo.empty() ? UsualMotivo(decision.cStat) : decision.motivo;
            // A note that has a protocol keeps its number and receipt time even when the status
            // changes. Stored as 100 with a decision of 110, it is answered as 110 under the same
            // nProt; a note without a protocol gets a new one.
            if (!hasProtocol || note["cStat"].get<int>() != decision.cStat) {
                note["nProt"] = hasProtocol ? note["nProt"].get<std::string>() : NewProtocol(run.store, a.cUF);
                note["dhRecbto"] = note.value("dhRecbto", BrasiliaNow());
            }
            note["cStat"] = decision.cStat;
            note["xMotivo"] = motivo;
            // Without this, a stored cancellation would send the note to the 101 branch below in
            // spite of the decision.
            note.erase("event");
        }
    } else if (!hasProtocol && !note.contains("event")) {
        header(217, "");
        return answer();
    }

    if (note.contains("event")) {
        // Only the header says 101. The protNFe keeps the note's own status, such as 100, and the
        // cancellation follows in procEventoNFe.
        pugi::xml_node r = header(101, "");
        AppendProtNFe(r, protocolOf(note));
        pugi::xml_node proc = r.append_child("procEventoNFe");
        proc.append_attribute("versao") = "1.00";
        AppendFragment(proc, note["event"]["evento"].get<std::string>());
        AppendFragment(proc, note["event"]["retEvento"].get<std::string>());
    } else {
        const int cStat = note["cStat"].get<int>();
        pugi::xml_node r = header(cStat, note.value("xMotivo", ""));
        AppendProtNFe(r, protocolOf(note));
    }
    answer();
}

// Registers cancellation events. The envelope as a whole is answered first (schema, scenario);
// then each event is judged on its own and gets a retEvento. A registered event is stored with its
// note, where ConsultaNota finds it.
void CartaCorrecao(Run& run) {
    const ServiceArguments a = ParseServiceArguments(run.args);
    Request request;
    LoadRequest(request, a.request, "envEvento");
    std::vector<pugi::xml_node> eventos;
    for (pugi::xml_node e : request.root.children("evento")) eventos.push_back(e);
    const std::string lead = eventos.empty() ? "" : eventos.front().child("infEvento").child("chNFe").text().as_string();
    run.directives = run.scenario.For(lead, "cartacorrecao");
    const Directives& d = run.directives;
    run.Proceed(d);
    Certificate::Load(run.settings);

    const std::string idLote = request.root.child("idLote").text().as_string();
    std::string tpAmb = eventos.empty() ? "" : eventos.front().child("infEvento").child("tpAmb").text().as_string();
    if (tpAmb != "1" && tpAmb != "2") tpAmb = "2";

    pugi::xml_document doc;
    auto header = [&](int cStat, const std::string& motivo) {
        pugi::xml_node r = NewAnswer(doc, "retEnvEvento", "1.00");
        AddText(r, "idLote", idLote);
        AddText(r, "tpAmb", tpAmb);
        AddText(r, "verAplic", kVerAplic);
        AddText(r, "cOrgao", a.cUF);
        AddText(r, "cStat", std::to_string(cStat));
        AddText(r, "xMotivo", motivo.empty() ? UsualMotivo(cStat) : motivo);
        return r;
    };
    auto answer = [&]() {
        run.files.emplace_back(a.answer, AnswerText(doc, d.declaracaoDupla));
        run.output += "Retorno da SEFAZ gravado em " + a.answer.string() + "\n";
        run.store.Save();
    };

    if (std::string problem = SchemaProblem(request.text, run.settings.schemas / "envEventoCancNFe_v1.00.xsd"); !problem.empty()) {
        // The header repeats idLote, so one that is not 1 to 15 digits ends in Fatal instead of an
        // answer.
        if (idLote.empty() || idLote.size() > 15 || !IsDigits(idLote, idLote.size())) {
            throw Fatal("idLote inválido em " + a.request.string() + ": \"" + idLote + "\"");
        }
        run.output += "Evento fora do schema: " + problem + "\n";
        header(215, "");
        return answer();
    }
    if (d.lote) {
        header(d.lote->cStat, d.lote->motivo);
        return answer();
    }

    const std::vector<SignedElement> signatures = VerifyElements(request.text, "infEvento", a.request.string());
    // Created before the loop because each retEvento is appended to it. The envelope says 128
    // whatever becomes of the single events.
    pugi::xml_node r = header(128, "");
    json& notes = run.store.Data()["notes"];
    for (std::size_t i = 0; i < eventos.size(); ++i) {
        const pugi::xml_node inf = eventos[i].child("infEvento");
        const std::string key = inf.child("chNFe").text().as_string();
        const std::string tpEvento = inf.child("tpEvento").text().as_string();
        const std::string nSeq = inf.child("nSeqEvento").text().as_string();
        const std::string nProtAsked = inf.child("detEvento").child("nProt").text().as_string();
        const Directives nd = run.scenario.For(key, "cartacorrecao");
        // Signatures are matched to events by position; an event without one counts as invalid.
        const bool signatureValid = i < signatures.size() && signatures[i].valid;

        // The event is taken as registered unless a test below says otherwise. The first that
        // applies wins, so a scenario decision overrides the store's tests but not a bad
        // signature.
        int cStat = 135;
        std::string motivo;
        // Looked up with contains so that asking about an unknown key does not create a note; null
        // means unknown.
        const json* note = notes.contains(key) ? &notes[key] : nullptr;
        if (!signatureValid) {
            cStat = 297;
            run.output += "Assinatura do evento da NF-e " + key + " rejeitada: " +
                          (i < signatures.size() ? signatures[i].problem : std::string("sem assinatura")) + "\n";
        } else if (nd.decision) {
            cStat = nd.decision->cStat;
            motivo = nd.decision->motivo;
        } else if (!note || !note->contains("nProt") || (note->value("cStat", 0) != 100 && note->value("cStat", 0) != 150)) {
            // Only a note with a protocol and status 100 or 150 can be cancelled.
            cStat = 494;
        } else if (note->contains("event")) {
            // Tested before the protocol number, so a second cancellation gets 573 even when its
            // nProt is wrong too. It also catches a repeat within the same envelope, since each
            // registered event is stored before the next is judged.
            cStat = 573;
        } else if ((*note)["nProt"].get<std::string>() != nProtAsked) {
            cStat = 222;
        }
        const bool registered = cStat == 135 || cStat == 155;
        // A refused event gets no protocol and uses up no number.
        const std::string nProt = registered ? NewProtocol(run.store, a.cUF) : "";
        AppendRetEvento(r, tpAmb, a.cUF, cStat, motivo, key, tpEvento, nSeq, nProt);
        if (registered) {
            json& stored = notes[key];
            // r.last_child() is the retEvento that AppendRetEvento has just added, so nothing may
            // be appended to r between that call and this line.
            stored["event"] = {{"cStat", cStat},
                               {"evento", ElementText(eventos[i])},
                               {"retEvento", ElementText(r.last_child())}};
            // A scenario decision can register an event for a note the store did not know.
            // ConsultaNota reads cStat without a default, so it is set here.
            if (!stored.contains("cStat")) stored["cStat"] = 100;
        }
    }
    answer();
}

}  // namespace standin
