// ctest-label: bindings
// The rules every binding reads a stored note by: loading and the root
// check, child lookup in the parent's namespace with creation of a missing
// child in memory only, the single-text-node rule, attributes, typed reads,
// lists and their bounds, and the probe that creates nothing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bindings/core/erros_binding.h"
#include "bindings/nfce310/nfe310.h"
#include "bindings/nfce400/nfe.h"
#include "bindings/nota_fixture.h"

using namespace bindings;
using namespace testbindings;
using bindings::nfce400::IXMLTNFe;
using bindings::nfce400::LoadNFe;

namespace {

// Failures are compared as text, written as the error's name, a colon and its message, so a table
// can hold values and failures in the same column.
const std::string kInterface = "ErroInterfaceNaoSuportada: Interface not supported";
const std::string kTextoUnico = "ErroTextoUnico: Element does not contain a single text node";

struct CasoArquivo {
    const char* caso;
    std::string conteudo;
    std::string esperado;  // the emitter's name, or the failure (a prefix of it)
};

// Each row is written to a file, loaded and read down to the emitter's name. The rows separate two
// kinds of refusal: text that is not well-formed XML, and well-formed XML whose root is not NFe in
// the note's namespace. A namespace in capitals and a prefixed root both pass, so neither letter
// case nor prefix decides.
TEST(CarregarNota, FilesThatAreNotA400NoteFailWithTheReadersText) {
    const std::string emit = "<emit><xNome>LOJA</xNome></emit>";
    // The row at index 5, the processed-note wrapper, is used again after the loop by the 3.10
    // check. A row added before it would shift that index and make the last check load another
    // document.
    const std::vector<CasoArquivo> casos = {
        {"a note", Nota(emit), "LOJA"},
        {"empty file", "", "ErroLeituraXml: O documento XML não está bem formado: No document element found"},
        {"not XML", "NOTA FISCAL 123", "ErroLeituraXml: O documento XML não está bem formado:"},
        {"truncated", Nota(emit).substr(0, 90), "ErroLeituraXml: O documento XML não está bem formado:"},
        {"two roots", Nota(emit) + "<NFe xmlns=\"" + kNamespaceNota + "\"/>",
         "ErroLeituraXml: O documento XML não está bem formado: mais de um elemento raiz."},
        {"processed-note wrapper", "<nfeProc xmlns=\"" + kNamespaceNota + "\" versao=\"4.00\">" + Nota(emit).substr(39) +
                                       "</nfeProc>",
         kInterface},
        {"NFe outside any namespace", "<NFe><infNFe><emit><xNome>LOJA</xNome></emit></infNFe></NFe>", kInterface},
        {"NFe in another namespace", "<NFe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infNFe/></NFe>", kInterface},
        {"NFe in the namespace written in capitals",
         "<NFe xmlns=\"HTTP://WWW.PORTALFISCAL.INF.BR/NFE\"><infNFe>" + emit + "</infNFe></NFe>", "LOJA"},
        {"prefixed document", "<nfe:NFe xmlns:nfe=\"" + kNamespaceNota +
                                  "\"><nfe:infNFe><nfe:emit><nfe:xNome>LOJA</nfe:xNome></nfe:emit></nfe:infNFe></nfe:NFe>",
         "LOJA"},
        {"a prefix that names another namespace",
         "<nfe:NFe xmlns:nfe=\"urn:outro\" xmlns=\"" + kNamespaceNota + "\"><infNFe/></nfe:NFe>", kInterface},
        {"comment and processing instruction around the root", "<!-- antes --><?pi x?>" + Nota(emit).substr(39) +
                                                                   "<!-- depois -->",
         "LOJA"},
    };
    ArquivosNota arquivos;
    for (const auto& caso : casos) {
        const std::string arquivo = arquivos.Gravar(caso.conteudo);
        // Loading and reading stand in the same lambda, so an error from either one becomes the
        // text that is compared.
        const std::string obtido = Resultado([&] { return LoadNFe(arquivo).infNFe().emit().xNome(); });
        // Only as many characters as the expected text has are compared, which lets a row leave
        // out the parser's own detail after "não está bem formado:". An expected text of "" would
        // match any result, so a row must not use it.
        EXPECT_EQ(obtido.substr(0, caso.esperado.size()), caso.esperado) << caso.caso << ": " << obtido;
    }

    // The 3.10 binding checks its root the same way.
    EXPECT_EQ(Resultado([&] {
                  // If the load accepts the wrapper, the lambda returns "", which differs from the
                  // expected failure, so a missing error fails the test too.
                  nfce310::CarregarNFe310(arquivos.Gravar(casos[5].conteudo));
                  return std::string();
              }),
              kInterface);
}

// Both paths fail before any XML is parsed, each with its own text: one names a file that was
// never written, the other a folder that exists but cannot be read as a file.
TEST(CarregarNota, MissingFileAndFolderFailWithTheirNames) {
    ArquivosNota arquivos;
    const std::string ausente = (arquivos.pasta() / "ausente.xml").string();
    EXPECT_EQ(Resultado([&] { return LoadNFe(ausente).infNFe().Id(); }),
              "ErroLeituraXml: Arquivo não encontrado: " + ausente);
    const std::string pasta = arquivos.pasta().path().string();
    EXPECT_EQ(Resultado([&] { return LoadNFe(pasta).infNFe().Id(); }),
              "ErroLeituraXml: Não foi possível abrir o arquivo " + pasta + ": é uma pasta");
}

// A very deep file is refused or read, never a crash of the reader's stack.
TEST(CarregarNota, DeeplyNestedElementsDoNotExhaustTheStack) {
    std::string profundo;
    // All the opening tags come first and then all the closing ones, which gives one nest 200000
    // levels deep and still well formed. A reader that called itself once per level would need as
    // many stack frames.
    for (int i = 0; i < 200000; ++i) profundo += "<a>";
    for (int i = 0; i < 200000; ++i) profundo += "</a>";
    ArquivosNota arquivos;
    // The nest comes after infAdic inside the note, so the load has to get through it even though
    // the value read stands before it.
    const std::string arquivo = arquivos.Gravar(Nota("<infAdic><infCpl>X</infCpl></infAdic>" + profundo));
    EXPECT_EQ(Resultado([&] { return LoadNFe(arquivo).infNFe().infAdic().infCpl(); }), "X");
}

// One reading of a note: the fragment to place in infNFe, the property path to follow and the
// exact text or failure it must give. The path is a function because the rows walk through
// different classes.
struct CasoLeitura {
    const char* caso;
    std::string infNFe;  // content of infNFe
    std::function<std::string(const IXMLTNFe&)> leitura;
    std::string esperado;
};

// Reads a field of the emitter's address by its declared name, so the rows can share the path and
// differ only in the field.
std::string Emitente(const IXMLTNFe& nfe, const char* campo) {
    return nfe.infNFe().emit().enderEmit().Texto(campo);
}

// An element with one text or CDATA node gives its content unchanged: double and trailing blanks
// stay, and escapes are resolved. An empty or absent element, or one under an absent group, gives
// "". Two child nodes, or a single comment, raise the single-text-node error, so "LOJA" followed
// by a comment fails instead of reading as "LOJA".
TEST(LeituraNota, TextRulesOfEveryElementProperty) {
    // The NVE row is the exception to empty reading as "": an item of a text list is read through
    // its value, and an empty one raises the conversion error. For the index rows, three det items
    // allow 0 to 2, so 3 fails, and so does -1.
    const std::vector<CasoLeitura> casos = {
        {"text as written", "<emit><enderEmit><xLgr>RUA  A, 10 </xLgr></enderEmit></emit>",
         [](const IXMLTNFe& n) { return Emitente(n, "xLgr"); }, "RUA  A, 10 "},
        {"empty element", "<emit><enderEmit><xCpl/></enderEmit></emit>",
         [](const IXMLTNFe& n) { return Emitente(n, "xCpl"); }, ""},
        {"absent element", "<emit><enderEmit/></emit>", [](const IXMLTNFe& n) { return Emitente(n, "xCpl"); }, ""},
        {"absent group", "", [](const IXMLTNFe& n) { return n.infNFe().dest().CPF(); }, ""},
        {"CDATA section", "<infAdic><infCpl><![CDATA[Troca em 7 dias <sem> nota]]></infCpl></infAdic>",
         [](const IXMLTNFe& n) { return n.infNFe().infAdic().infCpl(); }, "Troca em 7 dias <sem> nota"},
        {"escaped characters", "<emit><xNome>A &amp; B &lt;LTDA&gt;</xNome></emit>",
         [](const IXMLTNFe& n) { return n.infNFe().emit().xNome(); }, "A & B <LTDA>"},
        {"accented text", "<emit><xNome>AÇÚCAR E CAFÉ</xNome></emit>",
         [](const IXMLTNFe& n) { return n.infNFe().emit().xNome(); }, "AÇÚCAR E CAFÉ"},
        {"a comment beside the text", "<emit><xNome>LOJA<!-- matriz --></xNome></emit>",
         [](const IXMLTNFe& n) { return n.infNFe().emit().xNome(); }, kTextoUnico},
        {"only a comment", "<emit><xNome><!-- sem nome --></xNome></emit>",
         [](const IXMLTNFe& n) { return n.infNFe().emit().xNome(); }, kTextoUnico},
        {"an element inside the text", "<emit><xNome>LOJA<b>X</b></xNome></emit>",
         [](const IXMLTNFe& n) { return n.infNFe().emit().xNome(); }, kTextoUnico},
        {"text and CDATA", "<emit><xNome>LOJA <![CDATA[X]]></xNome></emit>",
         [](const IXMLTNFe& n) { return n.infNFe().emit().xNome(); }, kTextoUnico},
        {"first of two elements", "<autXML><CPF>11111111111</CPF></autXML><autXML><CPF>22222222222</CPF></autXML>",
         [](const IXMLTNFe& n) { return n.infNFe().Filho("autXML").Texto("CPF"); }, "11111111111"},
        {"child in another namespace is not found",
         "<ide xmlns=\"urn:outro\"><tpAmb>2</tpAmb></ide>",
         [](const IXMLTNFe& n) { return n.infNFe().ide().tpAmb(); }, ""},
        {"child in the namespace written in capitals",
         "<ide xmlns=\"HTTP://www.portalfiscal.inf.br/NFE\"><tpAmb>2</tpAmb></ide>",
         [](const IXMLTNFe& n) { return n.infNFe().ide().tpAmb(); }, "2"},
        {"attribute", "", [](const IXMLTNFe& n) { return n.infNFe().Id(); }, "NFe" + kChave},
        {"absent attribute", "<obsCont><xTexto>T</xTexto></obsCont>",
         [](const IXMLTNFe& n) { return n.infNFe().infAdic().Filho("obsCont").Texto("xCampo"); }, ""},
        {"text through the value, empty", "<det nItem=\"1\"><prod><NVE/></prod></det>",
         [](const IXMLTNFe& n) { return n.infNFe().det().Items(0).prod().ListaTexto("NVE").Items(0); },
         "ErroConversaoValor: Could not convert variant of type (Null) into type (OleStr)"},
        {"list index past the end", "<det nItem=\"1\"/><det nItem=\"2\"/><det nItem=\"3\"/>",
         [](const IXMLTNFe& n) { return n.infNFe().det().Items(3).nItem(); },
         "ErroIndiceLista: List index out of bounds (3)"},
        {"negative list index", "<det nItem=\"1\"/>", [](const IXMLTNFe& n) { return n.infNFe().det().Items(-1).nItem(); },
         "ErroIndiceLista: List index out of bounds (-1)"},
    };
    ArquivosNota arquivos;
    for (const auto& caso : casos) {
        // Every row gets its own file and its own load, because reading can create elements and a
        // shared document would carry them into the next row.
        const std::string arquivo = arquivos.Gravar(Nota(caso.infNFe));
        // The whole text is compared here, unlike the prefix comparison for files that fail to
        // load.
        EXPECT_EQ(Resultado([&] { return caso.leitura(LoadNFe(arquivo)); }), caso.esperado) << caso.caso;
    }
}

// Reading changes the document in memory only: an absent element is
// created once, an empty one gains a text node, and the file stays as it was.
TEST(LeituraNota, AbsentElementsAreCreatedInMemoryOnce) {
    ArquivosNota arquivos;
    const std::string texto = Nota("<emit><xNome>LOJA</xNome><enderEmit><xCpl/></enderEmit></emit>");
    const std::string arquivo = arquivos.Gravar(texto);
    const IXMLTNFe nfe = LoadNFe(arquivo);
    // The first read creates dest and its CPF; the same read repeated must find them again instead
    // of appending a second pair.
    EXPECT_EQ(nfe.infNFe().dest().CPF(), "");
    EXPECT_EQ(nfe.infNFe().dest().CPF(), "");
    EXPECT_EQ(nfe.infNFe().emit().enderEmit().xCpl(), "");
    const std::string xml = nfe.XML();
    // The closing infNFe tag in the searched text shows that the new group went in as the last
    // child, after emit.
    EXPECT_NE(xml.find("<dest><CPF></CPF></dest></infNFe>"), std::string::npos) << xml;
    // The first and the last "<dest>" lie at the same position only when there is exactly one.
    EXPECT_EQ(xml.find("<dest>"), xml.rfind("<dest>")) << xml;
    // The created elements lie in the note's namespace: a prefixed note gets
    // prefixed elements.
    EXPECT_EQ(nfe.infNFe().dest().NamespaceURI(), kNamespaceNota);
    EXPECT_EQ(testsupport::ReadFile(arquivo), texto);

    const IXMLTNFe prefixada = LoadNFe(arquivos.Gravar(
        "<nfe:NFe xmlns:nfe=\"" + kNamespaceNota + "\"><nfe:infNFe><nfe:ide/></nfe:infNFe></nfe:NFe>"));
    // This read creates tpAmb inside an ide that already exists, so the prefix of the new element
    // can be checked in the text below.
    EXPECT_EQ(prefixada.infNFe().ide().tpAmb(), "");
    EXPECT_NE(prefixada.XML().find("<nfe:ide><nfe:tpAmb></nfe:tpAmb></nfe:ide>"), std::string::npos)
        << prefixada.XML();
}

// A signed note's signature lies in the XML-signature namespace: the
// Signature property does not find it, appends an empty one and reads empty.
TEST(LeituraNota, TheSignatureOfASignedNoteReadsEmpty) {
    ArquivosNota arquivos;
    const std::string assinada =
        "<NFe xmlns=\"" + kNamespaceNota + "\"><infNFe Id=\"NFe" + kChave +
        "\"/><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference URI=\"#NFe" + kChave +
        "\"><DigestValue>abc=</DigestValue></Reference></SignedInfo><SignatureValue>def=</SignatureValue>"
        "<KeyInfo><X509Data><X509Certificate>MIIC</X509Certificate></X509Data></KeyInfo></Signature></NFe>";
    const IXMLTNFe nfe = LoadNFe(arquivos.Gravar(assinada));
    // These steps walk the appended Signature, creating SignedInfo and Reference as they go. The
    // real ones, with their digest and URI, stay untouched in the signature before it.
    const TXMLNode referencia = nfe.Signature().Filho("SignedInfo").Filho("Reference");
    EXPECT_EQ(referencia.Texto("DigestValue"), "");
    EXPECT_EQ(referencia.Texto("URI"), "");
    // Reading an absent attribute creates it empty, just as with elements; this read is what puts
    // Id="" into the text searched below.
    EXPECT_EQ(nfe.Signature().Texto("Id"), "");
    EXPECT_EQ(nfe.Signature().Filho("KeyInfo").Filho("X509Data").Texto("X509Certificate"), "");
    EXPECT_EQ(nfe.Signature().Filho("SignatureValue").Text(), "");
    // The text is taken after the reads, since they build the second signature. Its SignedInfo
    // comes first because it was the first child read; another order of reads would change the
    // searched text.
    const std::string xml = nfe.XML();
    EXPECT_NE(xml.find("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"), std::string::npos);
    EXPECT_NE(xml.find("</Signature><Signature Id=\"\"><SignedInfo>"), std::string::npos) << xml;

    // The same in the 3.10 binding, whose xmlns property reads the
    // attribute: empty on the appended element, which stays in the note's
    // namespace all the same.
    const nfce310::IXMLNFeType nota310 = nfce310::CarregarNFe310(arquivos.Gravar(assinada));
    // The note's root has an xmlns attribute of its own, so here the property gives the namespace;
    // this is the contrast to the empty result on the appended signature.
    EXPECT_EQ(nota310.Texto("xmlns"), kNamespaceNota);
    EXPECT_EQ(nota310.Signature().Texto("xmlns"), "");
    EXPECT_EQ(nota310.Signature().Texto("SignatureValue"), "");
    EXPECT_EQ(nota310.Signature().Filho("SignedInfo").NamespaceURI(), kNamespaceNota);
}

// Probing which alternative group a note holds creates nothing.
TEST(LeituraNota, ExistsTellsWhichGroupIsPresentWithoutCreatingIt) {
    ArquivosNota arquivos;
    const IXMLTNFe nfe = LoadNFe(arquivos.Gravar(
        Nota("<det nItem=\"1\"><imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"
             "<PIS><PISNT><CST>07</CST></PISNT></PIS></imposto></det>")));
    // Getters are used here only on groups the note has: det item 0, imposto, ICMS and PIS. A
    // getter on an absent group would create it and make the text differ from the copy taken
    // before the probes.
    const auto imposto = nfe.infNFe().det().Items(0).imposto();
    const std::string antes = nfe.XML();
    const std::vector<std::string> icms = {"ICMS00", "ICMS40", "ICMS60", "ICMSSN102", "ICMSSN900"};
    std::vector<std::string> presentes;
    // Each name is a declared alternative of ICMS, and one alone is in the document, so exactly
    // ICMSSN102 must come back.
    for (const auto& grupo : icms)
        if (imposto.ICMS().Existe(grupo)) presentes.push_back(grupo);
    EXPECT_EQ(presentes, std::vector<std::string>{"ICMSSN102"});
    EXPECT_TRUE(imposto.Filho("PIS").Existe("PISNT"));
    EXPECT_FALSE(imposto.Filho("PIS").Existe("PISAliq"));
    EXPECT_FALSE(imposto.Existe("COFINS"));
    EXPECT_FALSE(nfe.infNFe().Existe("dest"));
    // The probe covers attributes as well as child elements: Id is an attribute of infNFe.
    EXPECT_TRUE(nfe.infNFe().Existe("Id"));
    EXPECT_FALSE(nfe.infNFe().det().Items(0).Existe("prod"));
    // Equal text before and after proves that neither the probes that found something nor those
    // that did not have added a node.
    EXPECT_EQ(nfe.XML(), antes);

    // The getter of an absent alternative creates it, beside the present one.
    EXPECT_EQ(imposto.ICMS().Filho("ICMS40").Texto("CST"), "");
    EXPECT_TRUE(imposto.ICMS().Existe("ICMS40"));
    EXPECT_EQ(imposto.ICMS().Filho("ICMSSN102").Texto("CSOSN"), "102");
}

// A list shows only the detPag elements, but new ones are placed by position among all the child
// nodes of pag, which also holds vTroco. The two ways of counting therefore differ as soon as
// another element stands between the items.
TEST(ListasNota, AddAndInsertPlaceNewItemsAmongTheOwnersChildNodes) {
    ArquivosNota arquivos;
    const IXMLTNFe nfe = LoadNFe(arquivos.Gravar(Nota(
        "<pag><detPag><tPag>01</tPag><vPag>10.00</vPag></detPag><detPag><tPag>03</tPag><vPag>5.00</vPag></detPag>"
        "<vTroco>1.00</vTroco></pag>")));
    const auto pag = nfe.infNFe().pag();
    auto lista = pag.detPag();
    ASSERT_EQ(lista.Count(), 2);

    // Add appends after the last child node, not after the last detPag, so the new item lands
    // behind vTroco and is still item 2 of the list.
    lista.Add().DefinirTexto("tPag", "99");
    EXPECT_EQ(lista.Count(), 3);
    EXPECT_EQ(lista.Items(2).tPag(), "99");
    EXPECT_NE(pag.XML().find("<vTroco>1.00</vTroco><detPag><tPag>99</tPag></detPag>"), std::string::npos)
        << pag.XML();

    // Position 0 is before the first child node, so the former first item moves from index 0 to 1.
    lista.Insert(0).DefinirTexto("tPag", "04");
    EXPECT_EQ(lista.Items(0).tPag(), "04");
    EXPECT_EQ(lista.Items(1).tPag(), "01");
    lista.Insert(50).DefinirTexto("tPag", "05");  // past the child nodes: at the end
    EXPECT_EQ(lista.Count(), 5);
    // The items are now 04, 01, 03, 99 and 05. The vTroco between 03 and 99 is not counted, which
    // makes the last index 4.
    EXPECT_EQ(lista.Items(4).tPag(), "05");
    // Only a negative position is refused; one that is too large is accepted and means the end.
    EXPECT_EQ(Resultado([&] { return lista.Insert(-1).tPag(); }), "ErroIndiceLista: List index out of bounds (-1)");
    EXPECT_EQ(pag.vTroco(), "1.00");

    // A list of texts sets the item's text.
    const auto nve = nfe.infNFe().det().Add().prod().ListaTexto("NVE");
    // Items of a text list have no class of their own, so Add and Insert take the text directly.
    // The det that owns the list was itself created by Add in a note that had none.
    nve.Add("AB0001");
    nve.Insert(0, "AB0000");
    EXPECT_EQ(nve.Count(), 2);
    EXPECT_EQ(nve.Items(0), "AB0000");
    EXPECT_EQ(nve.Items(1), "AB0001");
}

TEST(ListasNota, ItemsReadInAnyOrderAndAfterChangesAreTheSameItems) {
    // Items read one after the other are found from the last one read; any
    // order, a new item or a new child in between must give the same items.
    ArquivosNota arquivos;
    // The comment, the detPag of another namespace and vTroco lie between the items, so an item's
    // index is not its position among the child nodes. The list must count 01, 02 and 03 and pass
    // over X.
    const IXMLTNFe nfe = LoadNFe(arquivos.Gravar(Nota(
        "<pag><detPag><tPag>01</tPag></detPag><!-- c --><outro:detPag xmlns:outro=\"urn:outro\"><tPag>X</tPag>"
        "</outro:detPag><detPag><tPag>02</tPag></detPag><vTroco>1.00</vTroco><detPag><tPag>03</tPag></detPag></pag>")));
    const auto pag = nfe.infNFe().pag();
    std::string lidos;
    // The order steps forward, back, repeats an index and jumps from 2 to 0. Each turn asks pag
    // for the list anew, so the result may not depend on keeping one list object.
    for (int i : {0, 1, 2, 1, 0, 2, 2, 0}) lidos += pag.detPag().Items(i).tPag() + " ";
    EXPECT_EQ(lidos, "01 02 03 02 01 03 03 01 ");
    EXPECT_EQ(Resultado([&] { return pag.detPag().Items(3).tPag(); }), "ErroIndiceLista: List index out of bounds (3)");
    // A valid read right after the failed one shows that the index error leaves the list usable.
    EXPECT_EQ(pag.detPag().Items(2).tPag(), "03");
    pag.detPag().Insert(0).DefinirTexto("tPag", "00");  // before every item read so far
    EXPECT_EQ(pag.detPag().Count(), 4);
    // With 00 in front the items are 00, 01, 02 and 03, so index 2 now means 02, where it gave 03
    // just before. A position remembered from before the insertion would give the wrong item.
    EXPECT_EQ(pag.detPag().Items(2).tPag(), "02");
    EXPECT_EQ(pag.detPag().Items(3).tPag(), "03");
    pag.detPag().Add().DefinirTexto("tPag", "04");
    EXPECT_EQ(pag.detPag().Count(), 5);
    EXPECT_EQ(pag.detPag().Items(4).tPag(), "04");
    // Going back to the first item after reading the last one checks that the new end did not
    // disturb the start.
    EXPECT_EQ(pag.detPag().Items(0).tPag(), "00");
}

TEST(EscritaNota, TextAndAttributeWritesFollowTheReadRules) {
    ArquivosNota arquivos;
    const std::string texto = Nota("<emit><xNome>LOJA<!-- x --></xNome></emit>");
    const std::string arquivo = arquivos.Gravar(texto);
    const IXMLTNFe nfe = LoadNFe(arquivo);
    const auto emit = nfe.infNFe().emit();
    // A write needs the same single text node as a read: xNome holds text and a comment, so it
    // raises instead of replacing either. Without an error the lambda gives "escrito" and the
    // comparison fails.
    EXPECT_EQ(Resultado([&] {
                  emit.DefinirTexto("xNome", "OUTRA");
                  return std::string("escrito");
              }),
              kTextoUnico);
    // The first write creates the absent IE, and the second replaces its text; reading back after
    // each shows that the values are not joined.
    emit.DefinirTexto("IE", "123");
    EXPECT_EQ(emit.IE(), "123");
    emit.DefinirTexto("IE", "456");
    EXPECT_EQ(emit.IE(), "456");
    // The same call writes an attribute when the name is declared as one, as versao is here.
    nfe.infNFe().DefinirTexto("versao", "9.99");
    EXPECT_EQ(nfe.infNFe().versao(), "9.99");
    EXPECT_EQ(testsupport::ReadFile(arquivo), texto);  // nothing is saved
}

// A name the class table does not declare, or declares as another kind, is
// a programming error and never reads the document.
TEST(DeclaracaoNota, UndeclaredNamesAreProgrammingErrors) {
    ArquivosNota arquivos;
    const IXMLTNFe nfe = LoadNFe(arquivos.Gravar(Nota("<ide><tpAmb>2</tpAmb></ide>")));
    const auto ide = nfe.infNFe().ide();
    // EXPECT_THROW also accepts types derived from std::logic_error, so these lines fix the kind
    // of error but not its exact class or text.
    EXPECT_THROW(ide.Texto("indIntermed"), std::logic_error);  // not in this binding's ide
    EXPECT_THROW(ide.Inteiro("tpAmb"), std::logic_error);      // text in 4.00
    EXPECT_THROW(nfe.infNFe().Texto("ide"), std::logic_error); // a child, not a text
    EXPECT_THROW(nfe.infNFe().Filho("det"), std::logic_error); // a list, not a child
    // Name and kind are right here, but the item class is not the declared one; the next line does
    // the same with a single child. The class asked for must match the declaration too.
    EXPECT_THROW(nfe.infNFe().Lista<nfce400::IXMLDetPag>("det"), std::logic_error);
    EXPECT_THROW(nfe.infNFe().Filho<nfce400::IXMLDest>("emit"), std::logic_error);
    // Even the probe raises for an undeclared name instead of answering false, so a misspelt group
    // cannot pass for an absent one.
    EXPECT_THROW(nfe.infNFe().Existe("infNFeSupl"), std::logic_error);
    // An absent declared name would have been created by its read; the undeclared one left no
    // trace, so the check comes before the document is touched.
    EXPECT_EQ(nfe.XML().find("indIntermed"), std::string::npos);
}

}  // namespace
