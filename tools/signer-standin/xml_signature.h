#pragma once
#include <string>
#include <vector>

namespace standin {

class Certificate;

// libxml2 and xmlsec1 (OpenSSL) set up for the life of the object.
class XmlSecurity {
public:
    XmlSecurity();
    ~XmlSecurity();
    XmlSecurity(const XmlSecurity&) = delete;
    XmlSecurity& operator=(const XmlSecurity&) = delete;
};

// Signs every element `tag` of the national NF-e namespace that carries an
// Id (infNFe, infEvento) with the NF-e signature: an enveloped Signature in
// the default xmldsig namespace, last child of the element's parent,
// inclusive C14N 20010315, RSA-SHA1, one SHA-1 Reference to "#<Id>" with the
// enveloped-signature and C14N transforms, the certificate in
// KeyInfo/X509Data. A Signature already in that place is replaced. The text
// comes back without an XML declaration, so that it can be pasted into a
// batch or a distribution document as it stands. `source` names the input
// in messages.
std::string SignElements(const std::string& xml, const std::string& tag, const Certificate& certificate,
                         const std::string& source);

struct SignedElement {
    std::string id;
    bool valid = false;
    std::string digestValue;
    std::string problem;  // why it is not valid
};

// Checks the signature of every element `tag` with an Id: its Signature
// sibling must reference exactly that Id and verify with the certificate in
// its own KeyInfo. Malformed XML is fatal.
std::vector<SignedElement> VerifyElements(const std::string& xml, const std::string& tag, const std::string& source);

}  // namespace standin
