#pragma once
#include <string>

// The signed NFC-e is handled as bytes from the signer's file to COMPLNFCE
// and the batch: nothing inside the signed infNFe may change, or its
// signature no longer verifies. (The methods that store it belong to
// TClassGerarXmlNFCe, gerar_xml_nfce.h.)
namespace emission {

// The signed text with every "&QR-CODE&" replaced by the QR-code text and,
// when `layout400`, every "*URL-QR*" by the consultation address (escaped
// for element text). Only the two placeholders change.
std::string PreencherMarcadoresQRCode(const std::string& assinada, const std::string& qrCode,
                                      const std::string& urlConsulta, bool layout400);

// Whether the document carries infNFeSupl (QR code and consultation
// address): from 01/12/2015 on, and always in homologation ("2").
bool QRCodeNoDocumento(const std::string& tipoAmbiente);

// The file's bytes; raises foundation::Erro when it cannot be read.
std::string LerArquivoNFCe(const std::string& arquivo);
// Writes the bytes as the file (an existing plain file is replaced by a new
// one); "" on success, else the reason.
std::string GravarArquivoNFCe(const std::string& arquivo, const std::string& conteudo);

}  // namespace emission
