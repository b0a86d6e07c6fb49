#include "foundation/database/sql_connection.h"

#include <ibase.h>
#include <iberror.h>

#include <mutex>
#include <vector>

#include "foundation/database/firebird_client.h"
#include "foundation/util/errors.h"

using namespace Firebird;

namespace foundation::fb {

IMaster* Master() {
    static IMaster* master = fb_get_master_interface();
    return master;
}

IUtil* Util() {
    static IUtil* util = Master()->getUtilInterface();
    return util;
}

IProvider* Provider() {
    // One dispatcher for the whole process, kept until it ends.
    static IProvider* provider = Master()->getDispatcher();
    return provider;
}

std::string MessageOf(IStatus* status) {
    std::vector<char> buffer(4096);
    Util()->formatStatus(buffer.data(), static_cast<unsigned>(buffer.size()), status);
    std::string text(buffer.data());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

bool IsConnectionLost(IStatus* status) {
    const intptr_t* v = status->getErrors();
    while (v && *v != isc_arg_end) {
        if (v[0] == isc_arg_gds) {
            switch (v[1]) {
                case isc_att_shutdown:
                case isc_shutdown:
                case isc_network_error:
                case isc_net_read_err:
                case isc_net_write_err:
                case isc_lost_db_connection:
                case isc_conn_lost:
                case isc_bad_db_handle:
                    return true;
                default:
                    break;
            }
        }
        v += 2;
    }
    return false;
}

}  // namespace foundation::fb

namespace foundation {

using fb::Status;

SqlConnection::Impl::~Impl() {
    Detach();
    std::set<SqlConnectionClient*> copy = clients;
    for (auto* client : copy) client->ConnectionGone();
}

namespace {

std::mutex g_configMotorMutex;
std::string g_configMotor;

std::string ConfigMotor() {
    std::lock_guard lock(g_configMotorMutex);
    return g_configMotor;
}

}  // namespace

void SqlConnection::SetEngineConfigForTests(const std::string& config) {
    std::lock_guard lock(g_configMotorMutex);
    g_configMotor = config;
}

void SqlConnection::Impl::Attach() {
    if (attachment) return;
    Status st;
    IXpbBuilder* dpb = nullptr;
    try {
        dpb = fb::Util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        if (!params.user.empty()) dpb->insertString(&st, isc_dpb_user_name, params.user.c_str());
        if (!params.password.empty()) dpb->insertString(&st, isc_dpb_password, params.password.c_str());
        if (!params.role.empty()) dpb->insertString(&st, isc_dpb_sql_role_name, params.role.c_str());
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        if (const std::string config = ConfigMotor(); !config.empty())
            dpb->insertString(&st, isc_dpb_config, config.c_str());
        attachment = fb::Provider()->attachDatabase(&st, params.database.c_str(), dpb->getBufferLength(&st),
                                                    dpb->getBuffer(&st));
        dpb->dispose();
        dpb = nullptr;

        const unsigned char items[] = {isc_info_db_sql_dialect, isc_info_end};
        unsigned char buffer[32] = {};
        attachment->getInfo(&st, sizeof items, items, sizeof buffer, buffer);
        dialect = 3;
        if (buffer[0] == isc_info_db_sql_dialect) {
            int length = static_cast<int>(isc_vax_integer(reinterpret_cast<const char*>(buffer + 1), 2));
            dialect = static_cast<int>(isc_vax_integer(reinterpret_cast<const char*>(buffer + 3), static_cast<short>(length)));
        }
        ++generation;
    } catch (const FbException& e) {
        if (dpb) dpb->dispose();
        std::string message = fb::MessageOf(e.getStatus());
        if (attachment) {
            Status quiet;
            try { attachment->detach(&quiet); } catch (const FbException&) {}
            fb::ReleaseRef(attachment);
        }
        throw Erro(message);
    }
}

void SqlConnection::Impl::EndQuietly(ITransaction*& tra) {
    if (!tra) return;
    Status st;
    try {
        tra->rollback(&st);
        tra = nullptr;  // rollback released the object
    } catch (const FbException&) {
        fb::ReleaseRef(tra);
    }
}

void SqlConnection::Impl::Detach() {
    // Copy: a client may unregister itself while being told.
    std::set<SqlConnectionClient*> copy = clients;
    for (auto* client : copy) client->Detaching();
    EndQuietly(transaction);
    if (attachment) {
        Status st;
        try {
            attachment->detach(&st);
            attachment = nullptr;
        } catch (const FbException&) {
            fb::ReleaseRef(attachment);
        }
    }
}

void SqlConnection::Impl::EnsureAttached() {
    if (!attachment) Attach();
}

ITransaction* SqlConnection::Impl::StartTransaction() {
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                        isc_tpb_rec_version, isc_tpb_wait};
    Status st;
    try {
        return attachment->startTransaction(&st, sizeof tpb, tpb);
    } catch (const FbException& e) {
        Fail(e);
    }
}

void SqlConnection::Impl::Fail(const FbException& e) {
    std::string message = fb::MessageOf(e.getStatus());
    if (fb::IsConnectionLost(e.getStatus())) Detach();
    throw Erro(message);
}

SqlConnection::SqlConnection(ConnectionParams params) : impl_(std::make_unique<Impl>()) {
    impl_->params = std::move(params);
}

SqlConnection::~SqlConnection() = default;

const ConnectionParams& SqlConnection::params() const { return impl_->params; }

void SqlConnection::Open() { impl_->Attach(); }

void SqlConnection::Close() { impl_->Detach(); }

bool SqlConnection::Connected() const { return impl_->attachment != nullptr; }

int SqlConnection::Dialect() const { return impl_->dialect; }

void SqlConnection::StartTransaction() {
    if (impl_->transaction) throw Erro("Uma transação já está ativa nesta conexão.");
    impl_->EnsureAttached();
    impl_->transaction = impl_->StartTransaction();
}

void SqlConnection::Commit() {
    if (!impl_->transaction) return;
    std::set<SqlConnectionClient*> copy = impl_->clients;
    for (auto* client : copy) client->TransactionEnding(impl_->transaction);
    Status st;
    try {
        impl_->transaction->commit(&st);
        impl_->transaction = nullptr;
    } catch (const FbException& e) {
        // A failed commit leaves the transaction open: undo it so the
        // connection is usable again, then report.
        Impl::EndQuietly(impl_->transaction);
        impl_->Fail(e);
    }
}

void SqlConnection::Rollback() {
    if (!impl_->transaction) return;
    std::set<SqlConnectionClient*> copy = impl_->clients;
    for (auto* client : copy) client->TransactionEnding(impl_->transaction);
    Status st;
    try {
        impl_->transaction->rollback(&st);
        impl_->transaction = nullptr;
    } catch (const FbException& e) {
        fb::ReleaseRef(impl_->transaction);
        impl_->Fail(e);
    }
}

bool SqlConnection::InTransaction() const { return impl_->transaction != nullptr; }

void SqlConnection::ExecuteDirect(const std::string& sql) {
    impl_->EnsureAttached();
    bool own = impl_->transaction == nullptr;
    ITransaction* tra = own ? impl_->StartTransaction() : impl_->transaction;
    Status st;
    try {
        impl_->attachment->execute(&st, tra, 0, sql.c_str(), static_cast<unsigned>(impl_->dialect), nullptr,
                                   nullptr, nullptr, nullptr);
        if (own) tra->commit(&st);
    } catch (const FbException& e) {
        if (own) Impl::EndQuietly(tra);
        impl_->Fail(e);
    }
}

}  // namespace foundation
