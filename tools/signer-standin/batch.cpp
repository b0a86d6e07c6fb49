// envia "<URL>" "<cUF>;<versão>" "<lote enviNFe>" "<retorno retEnviNFe>"
// resultado "<URL>" "<cUF>;<versão>" "<consReciNFe>" "<retorno retConsReciNFe>"
#include <cstdio>
#include <ctime>
#include <optional>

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

// SEFAZ's verdict on one note of a batch, kept in the store until the
// batch result is asked for.
json Verdict(const std::string& key, int cStat, const std::string& motivo, const std::string& digVal,
             const std::optional<std::string>& otherKey) {
    // An otherKey that is present but empty asks for a made-up key from AnotherKey. When it is
    // absent the field is left out, and ProtocolOf then reports the note's own key.
    json v = {{"key", key}, {"cStat", cStat}, {"xMotivo", motivo.empty() ? UsualMotivo(cStat) : motivo}, {"digVal", digVal}};
    if (otherKey) v["otherKey"] = otherKey->empty() ? AnotherKey(key) : *otherKey;
    return v;
}

// Seconds since the epoch of "YYYY-MM-DDThh:mm:ss-03:00" (its own offset
// taken out); nullopt when it is not that form.
std::optional<long long> Instant(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, oh = 0, om = 0;
    char sign = 0;
    int used = 0;
    // The %n is not counted by sscanf, so a full match returns 9. Comparing used with the length
    // refuses trailing text: "2024-01-15T10:30:00-03:00" gives 9 fields and used = 25, its whole
    // length.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &sign, &oh, &om,
                    &used) != 9 ||
        static_cast<std::size_t>(used) != text.size() || (sign != '+' && sign != '-'))
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // For -03:00 the offset is -10800 seconds. timegm reads the fields as UTC, and subtracting the
    // negative offset adds three hours, so 10:30 becomes 13:30 UTC.
    const long long offset = (sign == '-' ? -1 : 1) * (oh * 3600LL + om * 60LL);
    return static_cast<long long>(timegm(&tm)) - offset;
}

// SEFAZ refuses a note dated more than five minutes after it received it.
bool EmittedAfterReceipt(const std::string& dhEmi, const std::string& dhRecbto) {
    // A date that cannot be read on either side counts as not late. The comparison is strict: 300
    // seconds ahead passes, 301 does not.
    const auto emitted = Instant(dhEmi), received = Instant(dhRecbto);
    return emitted && received && *emitted - *received > 5 * 60;
}

// Picks the verdict by the first rule that applies: signature, emission date, scenario decision,
// what the store knows, and finally authorised. The order means a scenario cannot authorise a note
// whose signature fails. No note is recorded here; that is left to Settle.
json Decide(Store& store, const std::string& key, const SignedElement& signature, const Directives& d,
            bool emittedAfterReceipt) {
    const std::optional<std::string> other = d.outraChave;
    if (!signature.valid) return Verdict(key, 297, "", signature.digestValue, other);
    if (emittedAfterReceipt) return Verdict(key, 703, "", signature.digestValue, other);
    if (d.decision) {
        const Decision& decision = *d.decision;
        return Verdict(key, decision.cStat, decision.motivo, signature.digestValue, other);
    }
    auto& notes = store.Data()["notes"];
    if (notes.contains(key) && notes[key].contains("nProt")) {
        // The note already has a protocol, so this is a repeat. An authorised one (100 or 150)
        // gives 204 with the old protocol number in the text; any other status gives 205.
        const int known = notes[key]["cStat"].get<int>();
        if (known == 100 || known == 150) {
            return Verdict(key, 204, UsualMotivo(204) + " [nProt:" + notes[key]["nProt"].get<std::string>() + "]",
                           signature.digestValue, other);
        }
        return Verdict(key, 205, "", signature.digestValue, other);
    }
    return Verdict(key, 100, "", signature.digestValue, other);
}

// Gives the verdict its protocol (once) and makes SEFAZ remember the note.
void Settle(Store& store, json& verdict, const std::string& tpAmb, const std::string& cUF, const std::string& dhRecbto) {
    // Works on the verdict in place and may be called again for the same one: dhRecbto and nProt
    // are filled only when absent, so asking twice for a receipt gives the same protocol.
    const int cStat = verdict["cStat"].get<int>();
    if (!verdict.contains("dhRecbto")) verdict["dhRecbto"] = dhRecbto;
    // A status without a protocol leaves the notes untouched, so a rejected note can be sent again
    // and still be authorised.
    if (!CarriesProtocol(cStat)) return;
    // With cUF "35" in 2024 this is "35", "1", "24" and then the number from NextNumber(10);
    // substr(2, 2) cuts "24" out of "2024-...".
    if (!verdict.contains("nProt")) verdict["nProt"] = cUF + "1" + BrasiliaNow().substr(2, 2) + store.NextNumber(10);
    const std::string key = verdict["key"].get<std::string>();
    json& note = store.Data()["notes"][key];
    note["cStat"] = cStat;
    note["xMotivo"] = verdict["xMotivo"];
    note["nProt"] = verdict["nProt"];
    note["dhRecbto"] = verdict["dhRecbto"];
    note["digVal"] = verdict["digVal"];
    note["tpAmb"] = tpAmb;
}

// Settle must have run on the verdict first: Verdict sets no dhRecbto, and it is read here without
// a check. nProt may be missing and then stays empty.
Protocol ProtocolOf(const json& verdict, const std::string& tpAmb) {
    Protocol p;
    p.key = verdict.contains("otherKey") ? verdict["otherKey"].get<std::string>() : verdict["key"].get<std::string>();
    p.tpAmb = tpAmb;
    p.dhRecbto = verdict["dhRecbto"].get<std::string>();
    p.cStat = verdict["cStat"].get<int>();
    p.xMotivo = verdict["xMotivo"].get<std::string>();
    if (verdict.contains("nProt")) p.nProt = verdict["nProt"].get<std::string>();
    p.digVal = verdict["digVal"].get<std::string>();
    return p;
}

// The optional is dereferenced unchecked, so callers test d.lote first.
std::string Usual(const std::optional<BatchAnswer>& lote) {
    return lote->motivo.empty() ? UsualMotivo(lote->cStat) : lote->motivo;
}

}  // namespace

// Receives a batch and settles on one answer. Schema failure, a scenario answer for the whole
// batch and a synchronous batch of several notes each end the call early. Otherwise each note gets
// a verdict, which is either answered at once with its protocol (synchronous) or stored under a
// receipt number for Resultado to deliver.
void Envia(Run& run) {
    const ServiceArguments a = ParseServiceArguments(run.args);
    Request request;
    LoadRequest(request, a.request, "enviNFe");

    std::vector<pugi::xml_node> notes;
    for (pugi::xml_node nfe : request.root.children("NFe")) notes.push_back(nfe.child("infNFe"));
    auto keyOf = [](const pugi::xml_node& infNFe) {
        std::string id = infNFe.attribute("Id").as_string();
        // A full Id is "NFe" plus 44 digits, 47 characters. Other lengths give an empty key, so
        // substr is never reached with a short Id.
        return id.size() == 47 ? id.substr(3) : std::string();
    };
    const std::string lead = notes.empty() ? "" : keyOf(notes.front());
    // The first note's key picks the directives for the batch as a whole. The decision on each
    // note is looked up again with its own key in the loop below.
    run.directives = run.scenario.For(lead, "envia");
    const Directives& d = run.directives;
    run.Proceed(d);
    // The returned certificate is dropped; the call matters for its checks, which throw Fatal
    // before an answer is built.
    Certificate::Load(run.settings);

    // Taken once, so the header, the emission date check and the stored batch agree on the moment
    // of receipt.
    const std::string dhRecbto = BrasiliaNow();
    std::string tpAmb = notes.empty() ? "" : notes.front().child("ide").child("tpAmb").text().as_string();
    // Also covers requests that fail the schema, whose answer still needs a tpAmb of 1 or 2.
    if (tpAmb != "1" && tpAmb != "2") tpAmb = "2";
    const std::string versao = "4.00";  // the layout this SEFAZ answers in, whatever the request claims

    pugi::xml_document doc;
    auto header = [&](const char* root, int cStat, const std::string& motivo) {
        pugi::xml_node r = NewAnswer(doc, root, versao);
        AddText(r, "tpAmb", tpAmb);
        AddText(r, "verAplic", kVerAplic);
        // Used for the Amazonas form of the synchronous answer. This receipt number is not stored
        // among the batches, as the protocol travels in the same answer.
        if (std::string(root) == "retConsReciNFe") AddText(r, "nRec", a.cUF + "1" + run.store.NextNumber(12));
        AddText(r, "cStat", std::to_string(cStat));
        AddText(r, "xMotivo", motivo.empty() ? UsualMotivo(cStat) : motivo);
        AddText(r, "cUF", a.cUF);
        AddText(r, "dhRecbto", dhRecbto);
        return r;
    };
    // Ends every path that produces an answer. The store is saved here, so the numbers taken and
    // the notes settled are kept; a Fatal thrown earlier in this function skips the save.
    auto answer = [&]() {
        run.files.emplace_back(a.answer, AnswerText(doc, d.declaracaoDupla));
        run.output += "Retorno da SEFAZ gravado em " + a.answer.string() + "\n";
        run.store.Save();
    };

    // The scenario's sincrono, when set, wins over indSinc in the request.
    const bool sync = d.sincrono.value_or(std::string(request.root.child("indSinc").text().as_string()) == "1");
    if (std::string problem = SchemaProblem(request.text, run.settings.schemas / "enviNFe_v4.00.xsd"); !problem.empty()) {
        run.output += "Lote fora do schema: " + problem + "\n";
        header("retEnviNFe", 225, "");
        return answer();
    }
    if (d.lote) {
        header("retEnviNFe", d.lote->cStat, Usual(d.lote));
        return answer();
    }
    if (sync && notes.size() > 1) {
        header("retEnviNFe", 452, "");
        return answer();
    }

    const std::vector<SignedElement> signatures = VerifyElements(request.text, "infNFe", a.request.string());
    json verdicts = json::array();
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const std::string key = keyOf(notes[i]);
        // Signatures are matched to notes by position. A note beyond the end of the list gets a
        // default SignedElement.
        const SignedElement signature = i < signatures.size() ? signatures[i] : SignedElement{};
        if (!signature.valid) run.output += "Assinatura da NF-e " + key + " rejeitada: " + signature.problem + "\n";
        const bool future = EmittedAfterReceipt(notes[i].child("ide").child("dhEmi").text().as_string(), dhRecbto);
        if (future) run.output += "NF-e " + key + " emitida depois do recebimento\n";
        verdicts.push_back(Decide(run.store, key, signature, run.scenario.For(key, "envia"), future));
    }

    if (sync) {
        // Has to be a reference: Settle writes the protocol into it and ProtocolOf reads it back.
        // One verdict is enough because larger synchronous batches were answered with 452 above.
        json& verdict = verdicts[0];
        Settle(run.store, verdict, tpAmb, a.cUF, dhRecbto);
        // The Amazonas answer carries the same verdict under the root of a receipt query, with the
        // reduced protNFe.
        if (d.amazonas) {
            pugi::xml_node r = header("retConsReciNFe", 104, "");
            AppendProtNFe(r, ProtocolOf(verdict, tpAmb), true);
        } else {
            pugi::xml_node r = header("retEnviNFe", 104, "");
            Protocol p = ProtocolOf(verdict, tpAmb);
            if (d.mensagem) {
                p.cMsg = d.mensagem->first;
                p.xMsg = d.mensagem->second;
            }
            AppendProtNFe(r, p);
        }
        return answer();
    }

    // With a two-digit cUF this makes 2 + 1 + 12 = 15 digits, the length Resultado expects of a
    // receipt number.
    const std::string nRec = a.cUF + "1" + run.store.NextNumber(12);
    // The verdicts are stored before Settle has seen them: they have no protocol yet, and the
    // notes become known to the store when Resultado first delivers them. calls starts at 0 and
    // counts the queries for this receipt.
    run.store.Data()["batches"][nRec] = {{"cUF", a.cUF},  {"tpAmb", tpAmb},     {"versao", versao},
                                         {"dhRecbto", dhRecbto}, {"calls", 0}, {"notes", verdicts}};
    pugi::xml_node r = header("retEnviNFe", 103, "");
    pugi::xml_node infRec = r.append_child("infRec");
    AddText(infRec, "nRec", nRec);
    AddText(infRec, "tMed", "1");
    answer();
}

// Delivers the verdicts Envia stored under a receipt number. An unknown receipt, a batch still in
// process and a scenario answer for the whole batch end early; otherwise each verdict is settled
// and written as a protNFe. Verdicts are changed inside the store, so a later query sees the same
// protocols.
void Resultado(Run& run) {
    const ServiceArguments a = ParseServiceArguments(run.args);
    Request request;
    LoadRequest(request, a.request, "consReciNFe");
    const std::string nRec = request.root.child("nRec").text().as_string();

    json& batches = run.store.Data()["batches"];
    // Tested with contains first, since operator[] on a missing receipt would insert an empty
    // batch.
    const bool known = batches.contains(nRec);
    const std::string lead = known && !batches[nRec]["notes"].empty() ? batches[nRec]["notes"][0]["key"].get<std::string>() : "";
    run.directives = run.scenario.For(lead, "resultado");
    const Directives& d = run.directives;
    run.Proceed(d);
    Certificate::Load(run.settings);

    std::string tpAmb = request.root.child("tpAmb").text().as_string();
    if (tpAmb != "1" && tpAmb != "2") tpAmb = "2";
    const std::string versao = "4.00";  // the layout this SEFAZ answers in, whatever the request claims
    // The time of this answer. The protocols carry the dhRecbto kept with the batch instead.
    const std::string dhRecbto = BrasiliaNow();

    pugi::xml_document doc;
    auto header = [&](int cStat, const std::string& motivo) {
        pugi::xml_node r = NewAnswer(doc, "retConsReciNFe", versao);
        AddText(r, "tpAmb", tpAmb);
        AddText(r, "verAplic", kVerAplic);
        AddText(r, "nRec", nRec);
        AddText(r, "cStat", std::to_string(cStat));
        AddText(r, "xMotivo", motivo.empty() ? UsualMotivo(cStat) : motivo);
        AddText(r, "cUF", a.cUF);
        AddText(r, "dhRecbto", dhRecbto);
        return r;
    };
    auto answer = [&]() {
        run.files.emplace_back(a.answer, AnswerText(doc, d.declaracaoDupla));
        run.output += "Retorno da SEFAZ gravado em " + a.answer.string() + "\n";
        run.store.Save();
    };

    if (std::string problem = SchemaProblem(request.text, run.settings.schemas / "consReciNFe_v4.00.xsd"); !problem.empty()) {
        // The header repeats nRec, so a receipt number that is not 15 digits ends in Fatal rather
        // than in an answer file.
        if (!IsDigits(nRec, 15)) throw Fatal("Número do recibo inválido em " + a.request.string() + ": \"" + nRec + "\"");
        run.output += "Pedido fora do schema: " + problem + "\n";
        header(215, "");
        return answer();
    }
    if (!known) {
        header(106, "");
        return answer();
    }
    json& batch = batches[nRec];
    // Counted before the test, and saved by answer(). With processando = 2 the first and second
    // queries get 105 and the third goes on to the result.
    const int calls = batch["calls"].get<int>() + 1;
    batch["calls"] = calls;
    if (d.processando && calls <= *d.processando) {
        header(105, "");
        return answer();
    }
    if (d.lote) {
        header(d.lote->cStat, Usual(d.lote));
        return answer();
    }
    pugi::xml_node r = header(104, "");
    for (json& verdict : batch["notes"]) {
        const std::string key = verdict["key"].get<std::string>();
        const Directives nd = run.scenario.For(key, "resultado");
        // A scenario decision can replace the verdict only until a protocol number is given. After
        // that the note keeps its status.
        if (nd.decision && !verdict.contains("nProt")) {
            // The rebuilt verdict keeps digVal and otherKey but loses any dhRecbto, which Settle
            // fills in again from the batch.
            json replaced = Verdict(key, nd.decision->cStat, nd.decision->motivo, verdict["digVal"].get<std::string>(),
                                    verdict.contains("otherKey") ? std::optional<std::string>(verdict["otherKey"].get<std::string>()) : std::nullopt);
            verdict = replaced;
        }
        // Unlike the decision, this applies on every query, even to a verdict that has its
        // protocol.
        if (nd.outraChave) verdict["otherKey"] = nd.outraChave->empty() ? AnotherKey(key) : *nd.outraChave;
        // tpAmb and cUF come from the stored batch, not from this query, so the protocol fits the
        // batch as it was sent.
        Settle(run.store, verdict, batch["tpAmb"].get<std::string>(), batch["cUF"].get<std::string>(),
               batch["dhRecbto"].get<std::string>());
        AppendProtNFe(r, ProtocolOf(verdict, batch["tpAmb"].get<std::string>()));
    }
    answer();
}

}  // namespace standin
