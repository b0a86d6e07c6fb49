#include "bindings/nfce400/classes_nfe400.h"

namespace bindings::nfce400 {

namespace {

// Every child is looked up in the namespace of the Signature element the
// group wraps; a note's real signature, in the XML-signature namespace, is
// therefore not found under NFe and reads empty.
constexpr Propriedade kSignature[] = {
    A("Id"),
    C("SignedInfo", "TXMLSignedInfoType"),
    C("SignatureValue", "TXMLSignatureValueType"),
    C("KeyInfo", "TXMLKeyInfoType"),
};
constexpr Propriedade kSignedInfo[] = {
    A("Id"),
    C("CanonicalizationMethod", "TXMLCanonicalizationMethod"),
    C("SignatureMethod", "TXMLSignatureMethod"),
    C("Reference", "TXMLReferenceType"),
};
constexpr Propriedade kAlgoritmo[] = {A("Algorithm")};
constexpr Propriedade kReference[] = {
    A("Id"), A("URI"), A("Type"), C("Transforms", "TXMLTransformsType"), C("DigestMethod", "TXMLDigestMethod"),
    T("DigestValue"),
};
// Transforms is itself the collection of its Transform items, and each
// Transform the collection of its XPath texts.
constexpr Propriedade kTransforms[] = {L("Transform", "TXMLTransformType", "TXMLTransformsType")};
constexpr Propriedade kTransform[] = {A("Algorithm"), LT("XPath", "TXMLTransformType")};
// The signature value is the element's own text, read as a node.
constexpr Propriedade kSignatureValue[] = {A("Id")};
constexpr Propriedade kKeyInfo[] = {A("Id"), C("X509Data", "TXMLX509DataType")};
constexpr Propriedade kX509Data[] = {T("X509Certificate")};

constexpr ClasseXML kClasses[] = {
    {"TXMLSignatureType", kSignature},
    {"TXMLSignedInfoType", kSignedInfo},
    {"TXMLCanonicalizationMethod", kAlgoritmo},
    {"TXMLSignatureMethod", kAlgoritmo},
    {"TXMLReferenceType", kReference},
    {"TXMLTransformsType", kTransforms},
    {"TXMLTransformType", kTransform},
    {"TXMLDigestMethod", kAlgoritmo},
    {"TXMLSignatureValueType", kSignatureValue},
    {"TXMLKeyInfoType", kKeyInfo},
    {"TXMLX509DataType", kX509Data},
};

}  // namespace

std::span<const ClasseXML> ClassesAssinatura() { return kClasses; }

}  // namespace bindings::nfce400
