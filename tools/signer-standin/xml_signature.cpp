/*
 * Signs and verifies XML signatures on a libxml2 tree. Both operations parse the text, collect the
 * elements that carry an Id, register each Id and look for a Signature among the element's
 * siblings. Signing then builds an empty template, lets xmlsec fill it and serialises the tree;
 * verifying reports one result per element. An XmlSecurity object must be alive meanwhile, as it
 * initialises the libraries and installs the error callback. That callback appends to one shared
 * string, which is cleared before each signing or verification.
 */
#include "xml_signature.h"

#include <memory>

#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include "certificate.h"
#include "fatal.h"
#include "xml_text.h"

namespace standin {

namespace {

const xmlChar* const kNfeNs = BAD_CAST "http://www.portalfiscal.inf.br/nfe";

// Collects what xmlsec complains about instead of printing it.
std::string g_xmlsecErrors;

// xmlsec may report several errors for one failure, from the innermost call outwards. They are
// joined with "; " in the order reported, and null parts become empty text.
void CollectXmlsecError(const char* file, int line, const char* func, const char* errorObject,
                        const char* errorSubject, int reason, const char* msg) {
    (void)file;
    (void)line;
    if (!g_xmlsecErrors.empty()) g_xmlsecErrors += "; ";
    g_xmlsecErrors += std::string(func ? func : "") + "/" + (errorObject ? errorObject : "") + "/" +
                      (errorSubject ? errorSubject : "") + " (" + std::to_string(reason) + ") " + (msg ? msg : "");
}

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// Destroying the context also destroys its signKey, so the key loaded while signing has no release
// of its own.
struct CtxFree {
    void operator()(xmlSecDSigCtx* c) const { xmlSecDSigCtxDestroy(c); }
};
struct MngrFree {
    void operator()(xmlSecKeysMngr* m) const { xmlSecKeysMngrDestroy(m); }
};

bool IsElement(xmlNode* node, const char* name, const xmlChar* ns) {
    return node && node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name) && node->ns &&
           xmlStrEqual(node->ns->href, ns);
}

// Visits the node, its following siblings and all their descendants in document order. A match is
// searched inside as well, so nested matches are found too. The list is complete before the caller
// starts changing the tree.
void Collect(xmlNode* node, const char* tag, std::vector<xmlNode*>& found) {
    for (xmlNode* n = node; n; n = n->next) {
        if (IsElement(n, tag, kNfeNs) && xmlHasProp(n, BAD_CAST "Id")) found.push_back(n);
        if (n->children) Collect(n->children, tag, found);
    }
}

// The element must have an Id attribute, which Collect has already checked. An Id the document
// already knows is not registered again.
std::string IdOf(xmlDoc* doc, xmlNode* element) {
    xmlAttr* attr = xmlHasProp(element, BAD_CAST "Id");
    xmlChar* value = xmlNodeListGetString(doc, attr->children, 1);
    std::string id = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    // Without a DTD nothing says Id is an ID: register it so "#<Id>" resolves.
    if (!id.empty() && !xmlGetID(doc, BAD_CAST id.c_str())) xmlAddID(nullptr, doc, BAD_CAST id.c_str(), attr);
    return id;
}

// Starts from the parent's first child, so a Signature is found whether it stands before or after
// the element. The first one wins.
xmlNode* SignatureBeside(xmlNode* element) {
    for (xmlNode* n = element->parent ? element->parent->children : nullptr; n; n = n->next) {
        if (IsElement(n, "Signature", xmlSecDSigNs)) return n;
    }
    return nullptr;
}

// The template must carry no formatting: SEFAZ refuses blanks between tags,
// and what lies inside SignedInfo is signed as it stands.
void StripBlankText(xmlNode* node) {
    xmlNode* n = node->children;
    while (n) {
        // The next sibling is read first because the current node may be freed below.
        xmlNode* next = n->next;
        if (n->type == XML_TEXT_NODE && xmlIsBlankNode(n)) {
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        } else if (n->type == XML_ELEMENT_NODE) {
            StripBlankText(n);
        }
        n = next;
    }
}

std::string NodeText(xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// Base64 outside SignedInfo (SignatureValue, X509Certificate) is not signed:
// drop the line breaks xmlsec puts around and inside it.
void CompactBase64(xmlNode* signature) {
    for (const char* name : {"SignatureValue", "X509Certificate"}) {
        xmlNode* node = xmlSecFindNode(signature, BAD_CAST name, xmlSecDSigNs);
        if (!node) continue;
        std::string text = NodeText(node);
        std::string compact;
        for (char c : text) {
            if (c != '\n' && c != '\r' && c != ' ' && c != '\t') compact += c;
        }
        // xmlNodeSetContent expects entity references to be escaped already; base64 text has no
        // "&" or "<", so it can go in as it is.
        xmlNodeSetContent(node, BAD_CAST compact.c_str());
    }
}

// The last error is reset so that the message cannot come from an earlier parse. libxml2 prints
// nothing itself, and NONET keeps it from fetching anything over the network.
Doc Parse(const std::string& xml, const std::string& source) {
    xmlResetLastError();
    Doc doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) throw Fatal("Arquivo XML inválido: " + source + ": " + LastXmlError());
    return doc;
}

std::string Serialize(xmlDoc* doc) {
    xmlBuffer* buffer = xmlBufferCreate();
    xmlSaveCtxt* save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
    xmlSaveDoc(save, doc);
    // Closing flushes the pending output, so it has to come before the buffer is read.
    xmlSaveClose(save);
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), static_cast<std::size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return text;
}

}  // namespace

XmlSecurity::XmlSecurity() {
    xmlInitParser();
    if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1 || xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0) {
        throw Fatal("Não foi possível iniciar a biblioteca de assinatura (xmlsec1).");
    }
    xmlSecErrorsSetCallback(CollectXmlsecError);
    xmlSecBase64SetDefaultLineSize(1 << 20);  // no line breaks inside base64 values
}

// Shuts the layers down in the reverse order of their start, with libxml2 last because xmlsec is
// built on it.
XmlSecurity::~XmlSecurity() {
    xmlSecCryptoShutdown();
    xmlSecCryptoAppShutdown();
    xmlSecShutdown();
    xmlCleanupParser();
}

// The input string stays untouched; the signatures go into a parsed copy. A failure on any element
// throws, so no partly signed text is returned.
std::string SignElements(const std::string& xml, const std::string& tag, const Certificate& certificate,
                         const std::string& source) {
    Doc doc = Parse(xml, source);
    std::vector<xmlNode*> elements;
    Collect(xmlDocGetRootElement(doc.get()), tag.c_str(), elements);
    if (elements.empty()) throw Fatal("Elemento " + tag + " com atributo Id não encontrado em " + source);

    for (xmlNode* element : elements) {
        const std::string id = IdOf(doc.get(), element);
        // The old Signature goes first, otherwise SignatureBeside would later find it ahead of the
        // new one.
        if (xmlNode* old = SignatureBeside(element)) {
            xmlUnlinkNode(old);
            xmlFreeNode(old);
        }
        xmlNode* signature = xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
        if (!signature) throw Fatal("Não foi possível montar a assinatura de " + id);
        // The template joins the tree before signing: "#<Id>" is resolved in this document, and
        // inclusive C14N of SignedInfo takes in the namespaces declared on its ancestors.
        xmlAddChild(element->parent, signature);
        xmlNode* reference = xmlSecTmplSignatureAddReference(signature, xmlSecTransformSha1Id, nullptr,
                                                             BAD_CAST("#" + id).c_str(), nullptr);
        // The order matters: the enveloped transform works on nodes, and C14N then turns them into
        // the bytes that are digested.
        if (!reference || !xmlSecTmplReferenceAddTransform(reference, xmlSecTransformEnvelopedId) ||
            !xmlSecTmplReferenceAddTransform(reference, xmlSecTransformInclC14NId)) {
            throw Fatal("Não foi possível montar a assinatura de " + id);
        }
        xmlNode* keyInfo = xmlSecTmplSignatureEnsureKeyInfo(signature, nullptr);
        xmlNode* x509 = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
        if (!x509 || !xmlSecTmplX509DataAddCertificate(x509)) throw Fatal("Não foi possível montar a assinatura de " + id);
        // Has to happen before signing, since removing blanks from SignedInfo afterwards would
        // break the signature value.
        StripBlankText(signature);

        std::unique_ptr<xmlSecDSigCtx, CtxFree> ctx(xmlSecDSigCtxCreate(nullptr));
        if (!ctx) throw Fatal("Não foi possível criar o contexto de assinatura.");
        g_xmlsecErrors.clear();
        ctx->signKey = xmlSecCryptoAppKeyLoad(certificate.KeyFile().c_str(), xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr);
        if (!ctx->signKey) throw Fatal("Não foi possível carregar a chave privada: " + certificate.KeyFile().string());
        // Attaches the certificate to the key, from where xmlsec copies it into the empty
        // X509Certificate element while signing.
        if (xmlSecCryptoAppKeyCertLoad(ctx->signKey, certificate.CertificateFile().c_str(), xmlSecKeyDataFormatPem) < 0) {
            throw Fatal("Não foi possível carregar o certificado digital: " + certificate.CertificateFile().string());
        }
        if (xmlSecDSigCtxSign(ctx.get(), signature) < 0) {
            throw Fatal("Falha ao assinar " + id + ": " + g_xmlsecErrors);
        }
        CompactBase64(signature);
    }
    return Serialize(doc.get());
}

// Gives one entry per element in document order, and an empty list when none is found, where
// SignElements throws. A problem with one signature is recorded in its entry and the remaining
// elements are still checked.
std::vector<SignedElement> VerifyElements(const std::string& xml, const std::string& tag, const std::string& source) {
    Doc doc = Parse(xml, source);
    std::vector<xmlNode*> elements;
    Collect(xmlDocGetRootElement(doc.get()), tag.c_str(), elements);

    std::unique_ptr<xmlSecKeysMngr, MngrFree> manager(xmlSecKeysMngrCreate());
    if (!manager || xmlSecCryptoAppDefaultKeysMngrInit(manager.get()) < 0) {
        throw Fatal("Não foi possível criar o gerenciador de chaves.");
    }
    std::vector<SignedElement> result;
    for (xmlNode* element : elements) {
        SignedElement item;
        item.id = IdOf(doc.get(), element);
        xmlNode* signature = SignatureBeside(element);
        if (!signature) {
            item.problem = "sem assinatura";
            result.push_back(item);
            continue;
        }
        xmlNode* reference = xmlSecFindNode(signature, BAD_CAST "Reference", xmlSecDSigNs);
        xmlChar* uri = reference ? xmlGetProp(reference, BAD_CAST "URI") : nullptr;
        // For the Id "NFe1" the URI must be exactly "#NFe1". Without this test, a correct
        // signature over some other element would count for this one.
        const bool pointsHere = uri && std::string(reinterpret_cast<const char*>(uri)) == "#" + item.id;
        xmlFree(uri);
        // Recorded before the checks below, so the digest is reported even for a signature that
        // turns out not valid.
        if (xmlNode* digest = reference ? xmlSecFindNode(reference, BAD_CAST "DigestValue", xmlSecDSigNs) : nullptr) {
            item.digestValue = NodeText(digest);
        }
        if (!pointsHere) {
            item.problem = "a assinatura não se refere a " + item.id;
            result.push_back(item);
            continue;
        }
        std::unique_ptr<xmlSecDSigCtx, CtxFree> ctx(xmlSecDSigCtxCreate(manager.get()));
        // The embedded certificate serves only as the source of the public key. Its chain is not
        // checked, which is why no issuer certificates are loaded into the manager.
        ctx->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
        // Limits references to this document, so verifying never opens a file or address named in
        // a URI.
        ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
        g_xmlsecErrors.clear();
        // A negative result means that processing could not finish. A digest or signature mismatch
        // is no such error: the call succeeds and the status tells.
        if (xmlSecDSigCtxVerify(ctx.get(), signature) < 0) {
            item.problem = "assinatura ilegível: " + g_xmlsecErrors;
        } else if (ctx->status != xmlSecDSigStatusSucceeded) {
            item.problem = "assinatura difere do calculado";
        } else {
            item.valid = true;
        }
        result.push_back(item);
    }
    return result;
}

}  // namespace standin
