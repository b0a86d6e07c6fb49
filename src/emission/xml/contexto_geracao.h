#pragma once
#include <string>

#include "emission/xml/soma_itens.h"

namespace emission {

// Running totals of the items, kept while the det groups are written and
// read by the total group. Zero before the first item.
struct TotaisItens {
    double valorProdutos = 0;   // vProd of goods (not services), rounded to 2 places
    double desconto = 0;        // the sale's discount, before rounding
    double folgaDesconto = 0;   // how far the items' shares may stray from the note's discount they split
    double acrescimo = 0;       // the sale's surcharge, before rounding
    double pisProdutos = 0;
    double cofinsProdutos = 0;
    double pisServicos = 0;
    double cofinsServicos = 0;
    double valorServicos = 0;   // vProd of service items
};

// What the builders of one NFC-e share while the document is written: the
// settings copied at the start of the generation and the values one group
// leaves for a later one. A new context is made for every document, so two
// notes generated one after the other never share a value.
struct ContextoGeracao {
    // --- settings of the generation --------------------------------------
    std::string versaoLayout;   // VersaoLayout of the settings ("4.00")
    std::string versaoApl;      // VersaoApl of the settings (ide/verProc)
    std::string tipoAmbiente;   // "1" production, "2" homologation
    std::string ufWS;           // UFWS of the settings
    std::string numeroLote;     // the batch number text
    std::string diretorioXML;   // ParaNFCE.DiretorioXML as the schema check read it
    std::string codEmpresa;     // the company of the note

    // --- left by one group for another ------------------------------------
    std::string documentoAutXML;  // CPF or CNPJ chosen by dest, written by autXML
    std::string ufConsumidor;     // the consumer's state, when dest named one
    double totalFCPSTRetido = 0;  // withheld FCP-ST of the note
    double totalFCP = 0;          // FCP of the items without withheld FCP-ST
    TotaisItens totais;
    SomasItens somas;             // what the items wrote for the totals they share

    // --- total group --------------------------------------------------------
    double totalNota = 0;  // the value written as vNF; the payment balances against it
};

}  // namespace emission
