/*
 * Reads a customer row into a stripped record, then attaches its complement, cities and states
 * through their own lookups on the same connection. Missing delivery and billing records are
 * filled last, because they are copied from the main ones.
 */
#include "foundation/erp/cliente_dao.h"

#include "foundation/erp/cidades_dao.h"
#include "foundation/erp/compclie.h"
#include "foundation/erp/estados_dao.h"
#include "foundation/erp/parametro_texto.h"

namespace foundation {

std::unique_ptr<TCliente> TClienteDao::criarEntidade(const SqlQuery& dataset) {
    auto cliente = std::make_unique<TCliente>();
    // Clears the member defaults before the row is read; otherwise values such as ContribuinteICMS
    // = 1 or RegimeTributario = 99 could pass for stored data. Properties without a setter are
    // skipped.
    for (const auto& p : TCliente::Properties().properties()) {
        if (p.set) p.set(cliente.get(), SqlValue());
    }
    cliente->Compclie.reset();
    cliente->Cidade.reset();
    cliente->Cidadeent.reset();
    cliente->Cidadecob.reset();
    cliente->UF.reset();
    cliente->UFent.reset();
    cliente->UFcob.reset();
    ReadFields(dataset, *cliente);
    return cliente;
}

std::unique_ptr<TCliente> TClienteDao::buscaPorCodigo(const std::string& codigo) {
    auto cliente =
        buscaRegistro("CODCLIENTE = " + ParametroTexto("CODCLIENTE"), {{"CODCLIENTE", SqlValue::Text(codigo)}});
    if (!cliente) return nullptr;

    SqlConnection& conexao = *conexao_;
    cliente->Compclie = TCompclieDao(&conexao).buscaPorCliente(cliente->Codcliente);

    TCidadesDao cidades(conexao);
    TEstadosDao estados(conexao);
    cliente->Cidade = cidades.buscaPorCodigo(cliente->Codcidade);
    cliente->Cidadeent = cidades.buscaPorCodigo(cliente->Codcidadeent);
    cliente->Cidadecob = cidades.buscaPorCodigo(cliente->Codcidadecob);
    cliente->UF = estados.buscaPorEstado(cliente->Estado);
    cliente->UFent = estados.buscaPorEstado(cliente->Estadoent);
    cliente->UFcob = estados.buscaPorEstado(cliente->Estadocob);

    // Without a delivery or billing address, the main one stands in (a
    // record of its own, equal to the main one).
    if (!cliente->UFent && cliente->UF) cliente->UFent = std::make_unique<TEstados>(*cliente->UF);
    // If the main state is null too, the billing state stays null, so callers must still check it.
    if (!cliente->UFcob && cliente->UF) cliente->UFcob = std::make_unique<TEstados>(*cliente->UF);
    // City and state fall back separately: a delivery state that is found is kept even when the
    // city beside it comes from the main address. The customer's own code fields are not changed.
    if (!cliente->Cidadeent && cliente->Cidade) cliente->Cidadeent = std::make_unique<TCidades>(*cliente->Cidade);
    if (!cliente->Cidadecob && cliente->Cidade) cliente->Cidadecob = std::make_unique<TCidades>(*cliente->Cidade);
    return cliente;
}

}  // namespace foundation
