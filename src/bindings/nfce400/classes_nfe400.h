#pragma once
#include <span>

#include "bindings/core/declaracao_classe.h"

// The class tables of the NF-e 4.00 binding, one group per area of the note.
// Each class lists its properties in the order of the document.
namespace bindings::nfce400 {

std::span<const ClasseXML> ClassesDocumento();       // NFe, infNFe
std::span<const ClasseXML> ClassesIdentificacao();   // ide and the referenced documents
std::span<const ClasseXML> ClassesPartes();          // parties and addresses
std::span<const ClasseXML> ClassesItens();           // items and product detail
std::span<const ClasseXML> ClassesICMS();            // the item's taxes and the ICMS groups
std::span<const ClasseXML> ClassesOutrosTributos();  // the item's other taxes
std::span<const ClasseXML> ClassesTotaisTransporte();
std::span<const ClasseXML> ClassesFechamento();      // billing, payment, additional information, export, purchase, cane
std::span<const ClasseXML> ClassesAssinatura();      // the XML signature

}  // namespace bindings::nfce400
