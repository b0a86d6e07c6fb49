/*
 * Describes the payment and pinpad messages as property tables, each pairing the members of one
 * class with property names. A Properties() builds its table on first use and returns the same
 * object afterwards. ClassesJsonStone gathers the 66 tables, and RegistrarClassesJsonStone and
 * RemoverClassesJsonStone walk that list to enter them in TRegistroClasses or take them out. The
 * tables run from shared parts through 26 requests to 26 responses, a request's answer bearing its
 * name plus Response. A new class needs both its table and a line in ClassesJsonStone, or the two
 * walks pass it by.
 */
#include "bindings/soap/class_json_stone.h"

#include "foundation/json/registro_classes.h"

namespace bindings::soap {

using foundation::EntityTable;
using foundation::Prop;
using foundation::PropertyTable;

// The member is bound at compile time through its pointer, while the property name is a separate
// string. Renaming a member stops the build until the pointer follows, but a mistyped string
// compiles unnoticed. The leading underscore is part of the name. The same holds for every table
// below.
const PropertyTable& TOperationErrorsItem::Properties() {
    // A function-local static is built once, on the first call, even when several threads arrive
    // together. The class name is a string of its own, not derived from the template argument, so
    // the two have to be changed together.
    static const EntityTable<TOperationErrorsItem> tabela("TOperationErrorsItem", {
        Prop<&TOperationErrorsItem::_Code>("_Code"),
        Prop<&TOperationErrorsItem::_Field>("_Field"),
        Prop<&TOperationErrorsItem::_Message>("_Message"),
    });
    // The object keeps its address until static destruction at exit, which is what lets
    // ClassesJsonStone store pointers to the tables.
    return tabela;
}

// Names run in alphabetical order, as they do in the other shared parts. _District and
// _Neighborhood are two separate properties, and TActivationReport has an _Address property.
const PropertyTable& TAddress::Properties() {
    static const EntityTable<TAddress> tabela("TAddress", {
        Prop<&TAddress::_City>("_City"),
        Prop<&TAddress::_Complement>("_Complement"),
        Prop<&TAddress::_District>("_District"),
        Prop<&TAddress::_DoorNumber>("_DoorNumber"),
        Prop<&TAddress::_Neighborhood>("_Neighborhood"),
        Prop<&TAddress::_Street>("_Street"),
        Prop<&TAddress::_ZipCode>("_ZipCode"),
    });
    return tabela;
}

// Carries the same two names as TInstallmentContract but binds them to its own members, so a
// change to one table leaves the other as it was. TAuthorizationReport calls its property
// _Installment.
const PropertyTable& TInstallment::Properties() {
    static const EntityTable<TInstallment> tabela("TInstallment", {
        Prop<&TInstallment::_Number>("_Number"),
        Prop<&TInstallment::_Type>("_Type"),
    });
    return tabela;
}

// The counterpart of TInstallment on the request side: TTransaction calls its property
// _InstallmentContract. The shared names _Number and _Type do not clash, since each table belongs
// to one class.
const PropertyTable& TInstallmentContract::Properties() {
    static const EntityTable<TInstallmentContract> tabela("TInstallmentContract", {
        Prop<&TInstallmentContract::_Number>("_Number"),
        Prop<&TInstallmentContract::_Type>("_Type"),
    });
    return tabela;
}

// Describes the device itself, apart from the texts in TPinpadMessages. TCardPaymentAuthorizer has
// a property for each of the two, _PinpadInformation and _PinpadMessages.
const PropertyTable& TPinpadInformation::Properties() {
    static const EntityTable<TPinpadInformation> tabela("TPinpadInformation", {
        Prop<&TPinpadInformation::_IsContactless>("_IsContactless"),
        Prop<&TPinpadInformation::_ManufacturerName>("_ManufacturerName"),
        Prop<&TPinpadInformation::_ManufacturerVersion>("_ManufacturerVersion"),
        Prop<&TPinpadInformation::_Model>("_Model"),
        Prop<&TPinpadInformation::_OperatingSystemVersion>("_OperatingSystemVersion"),
        Prop<&TPinpadInformation::_SerialNumber>("_SerialNumber"),
        Prop<&TPinpadInformation::_Specifications>("_Specifications"),
    });
    return tabela;
}

// The property _PinpadMessages occurs in TCardPaymentAuthorizer and also in TGetAllPinpads and
// TGetOneOrFirstPinpad, the two search requests that carry no _CardPaymentAuthorizer.
const PropertyTable& TPinpadMessages::Properties() {
    static const EntityTable<TPinpadMessages> tabela("TPinpadMessages", {
        Prop<&TPinpadMessages::_ApprovedMessage>("_ApprovedMessage"),
        Prop<&TPinpadMessages::_CreditLabel>("_CreditLabel"),
        Prop<&TPinpadMessages::_DebitLabel>("_DebitLabel"),
        Prop<&TPinpadMessages::_DeclinedMessage>("_DeclinedMessage"),
        Prop<&TPinpadMessages::_InitializationMessage>("_InitializationMessage"),
        Prop<&TPinpadMessages::_MainLabel>("_MainLabel"),
        Prop<&TPinpadMessages::_ProcessingMessage>("_ProcessingMessage"),
        Prop<&TPinpadMessages::_TransactionTypeMenuLabel>("_TransactionTypeMenuLabel"),
    });
    return tabela;
}

// The order is by character code, where capitals come before small letters: _CardType therefore
// stands ahead of _CardholderName. A _Card property occurs in TAuthorizationReport, TReadPassword,
// TSendAuthorization, TReadCardResponse and TReadPasswordResponse, so a name changed here touches
// requests and responses alike.
const PropertyTable& TCard::Properties() {
    static const EntityTable<TCard> tabela("TCard", {
        Prop<&TCard::_ApplicationCryptogram>("_ApplicationCryptogram"),
        Prop<&TCard::_ApplicationId>("_ApplicationId"),
        Prop<&TCard::_BrandId>("_BrandId"),
        Prop<&TCard::_BrandName>("_BrandName"),
        Prop<&TCard::_CardType>("_CardType"),
        Prop<&TCard::_CardholderName>("_CardholderName"),
        Prop<&TCard::_ExpirationDate>("_ExpirationDate"),
        Prop<&TCard::_MaskedPrimaryAccountNumber>("_MaskedPrimaryAccountNumber"),
        Prop<&TCard::_NeedsPassword>("_NeedsPassword"),
    });
    return tabela;
}

// _ApplicationCryptogram is listed here and in TCard as well; the two are bound to different
// members, and setting one does not set the other. TReadPasswordResponse and TSendAuthorization
// have a _Password property.
const PropertyTable& TPassword::Properties() {
    static const EntityTable<TPassword> tabela("TPassword", {
        Prop<&TPassword::_ApplicationCryptogram>("_ApplicationCryptogram"),
        Prop<&TPassword::_EmvData>("_EmvData"),
        Prop<&TPassword::_IsOnline>("_IsOnline"),
        Prop<&TPassword::_KeySerialNumber>("_KeySerialNumber"),
        Prop<&TPassword::_PinBlock>("_PinBlock"),
    });
    return tabela;
}

// The amount is called _AmountToCapture here, not _Amount as in TTransaction. The two transaction
// keys have the same names as in TAuthorizationReport, and TSendCompletion has the _Completion
// property.
const PropertyTable& TCompletion::Properties() {
    static const EntityTable<TCompletion> tabela("TCompletion", {
        Prop<&TCompletion::_AcquirerTransactionKey>("_AcquirerTransactionKey"),
        Prop<&TCompletion::_AmountToCapture>("_AmountToCapture"),
        Prop<&TCompletion::_InitiatorTransactionKey>("_InitiatorTransactionKey"),
    });
    return tabela;
}

// The property _CardPaymentAuthorizer appears in 21 of the 26 requests; the five without it are
// TActivation, TGetAllPinpads, TGetOneOrFirstPinpad, TRetrieveAvailableDevice and
// TRetrieveAvailableDevices. The last four get it back in their responses, singly or as a
// collection, so this table serves both directions.
const PropertyTable& TCardPaymentAuthorizer::Properties() {
    static const EntityTable<TCardPaymentAuthorizer> tabela("TCardPaymentAuthorizer", {
        Prop<&TCardPaymentAuthorizer::_ConnectionName>("_ConnectionName"),
        Prop<&TCardPaymentAuthorizer::_PinpadInformation>("_PinpadInformation"),
        Prop<&TCardPaymentAuthorizer::_PinpadMessages>("_PinpadMessages"),
        Prop<&TCardPaymentAuthorizer::_SaleAffiliationKey>("_SaleAffiliationKey"),
        Prop<&TCardPaymentAuthorizer::_StoneCode>("_StoneCode"),
    });
    return tabela;
}

// A _Transaction property occurs in TAuthorize, TReadCard, TReadPassword and TSendAuthorization,
// and again in the responses to the two reads. The kind of transaction is called _Type here but
// _TransactionType in TAuthorizationReport, so the names cannot be copied across blindly.
const PropertyTable& TTransaction::Properties() {
    static const EntityTable<TTransaction> tabela("TTransaction", {
        Prop<&TTransaction::_Amount>("_Amount"),
        Prop<&TTransaction::_CaptureTransaction>("_CaptureTransaction"),
        Prop<&TTransaction::_Email>("_Email"),
        Prop<&TTransaction::_InitiatorTransactionKey>("_InitiatorTransactionKey"),
        Prop<&TTransaction::_InstallmentContract>("_InstallmentContract"),
        Prop<&TTransaction::_Type>("_Type"),
    });
    return tabela;
}

// An _AuthorizationReport property stands in the responses of TAuthorize and TSendAuthorization
// and in the request TCancelByAuthorizationReport. The same table thus describes a report that
// comes in and one that is handed back, and a property dropped here is lost in both directions.
const PropertyTable& TAuthorizationReport::Properties() {
    static const EntityTable<TAuthorizationReport> tabela("TAuthorizationReport", {
        Prop<&TAuthorizationReport::_AcquirerTransactionKey>("_AcquirerTransactionKey"),
        Prop<&TAuthorizationReport::_Amount>("_Amount"),
        Prop<&TAuthorizationReport::_Card>("_Card"),
        Prop<&TAuthorizationReport::_DateTime>("_DateTime"),
        Prop<&TAuthorizationReport::_InitiatorTransactionKey>("_InitiatorTransactionKey"),
        Prop<&TAuthorizationReport::_Installment>("_Installment"),
        Prop<&TAuthorizationReport::_ResponseCode>("_ResponseCode"),
        Prop<&TAuthorizationReport::_ResponseReason>("_ResponseReason"),
        Prop<&TAuthorizationReport::_TransactionType>("_TransactionType"),
        Prop<&TAuthorizationReport::_WasApproved>("_WasApproved"),
        Prop<&TAuthorizationReport::_XmlRequest>("_XmlRequest"),
        Prop<&TAuthorizationReport::_XmlResponse>("_XmlResponse"),
    });
    return tabela;
}

// The failure pair is called _ErrorCode and _ErrorMessage here, where the authorization and
// activation reports have _ResponseCode and _ResponseReason. Code that reads reports by property
// name has to tell them apart. Both cancel responses have a _CancellationReport property.
const PropertyTable& TCancellationReport::Properties() {
    static const EntityTable<TCancellationReport> tabela("TCancellationReport", {
        Prop<&TCancellationReport::_CancelledAmount>("_CancelledAmount"),
        Prop<&TCancellationReport::_CancelledBy>("_CancelledBy"),
        Prop<&TCancellationReport::_DateTime>("_DateTime"),
        Prop<&TCancellationReport::_ErrorCode>("_ErrorCode"),
        Prop<&TCancellationReport::_ErrorMessage>("_ErrorMessage"),
        Prop<&TCancellationReport::_TransactionId>("_TransactionId"),
        Prop<&TCancellationReport::_WasCancelled>("_WasCancelled"),
    });
    return tabela;
}

// Shares _ResponseCode, _ResponseReason, _XmlRequest and _XmlResponse with TAuthorizationReport,
// but its outcome is called _WasSuccessful instead of _WasApproved. _SaleAffiliationKey also
// occurs in TCardPaymentAuthorizer.
const PropertyTable& TActivationReport::Properties() {
    static const EntityTable<TActivationReport> tabela("TActivationReport", {
        Prop<&TActivationReport::_Address>("_Address"),
        Prop<&TActivationReport::_CompanyName>("_CompanyName"),
        Prop<&TActivationReport::_IdentityCode>("_IdentityCode"),
        Prop<&TActivationReport::_ResponseCode>("_ResponseCode"),
        Prop<&TActivationReport::_ResponseReason>("_ResponseReason"),
        Prop<&TActivationReport::_SaleAffiliationKey>("_SaleAffiliationKey"),
        Prop<&TActivationReport::_WasSuccessful>("_WasSuccessful"),
        Prop<&TActivationReport::_XmlRequest>("_XmlRequest"),
        Prop<&TActivationReport::_XmlResponse>("_XmlResponse"),
    });
    return tabela;
}

// The first of the requests. All 26 open with _Language and _RequestKey, and their own properties
// follow; _RequestKey is also in every response. This one names the merchant side by _StoneCode
// alone and has no _CardPaymentAuthorizer.
const PropertyTable& TActivation::Properties() {
    static const EntityTable<TActivation> tabela("TActivation", {
        Prop<&TActivation::_Language>("_Language"),
        Prop<&TActivation::_RequestKey>("_RequestKey"),
        Prop<&TActivation::_StoneCode>("_StoneCode"),
    });
    return tabela;
}

// Holds no _Card or _Password, unlike TSendAuthorization, which carries both beside the same
// _Transaction. It is also the only request with _PinpadSerialNumber.
const PropertyTable& TAuthorize::Properties() {
    static const EntityTable<TAuthorize> tabela("TAuthorize", {
        Prop<&TAuthorize::_Language>("_Language"),
        Prop<&TAuthorize::_RequestKey>("_RequestKey"),
        Prop<&TAuthorize::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
        Prop<&TAuthorize::_PinpadSerialNumber>("_PinpadSerialNumber"),
        Prop<&TAuthorize::_Transaction>("_Transaction"),
    });
    return tabela;
}

// _Email comes third, ahead of the alphabetical run that starts with _AcquirerTransactionKey;
// TCancelByAuthorizationReport keeps the same order. The transaction is named by its two keys and
// an _Amount, all given separately.
const PropertyTable& TCancel::Properties() {
    static const EntityTable<TCancel> tabela("TCancel", {
        Prop<&TCancel::_Language>("_Language"),
        Prop<&TCancel::_RequestKey>("_RequestKey"),
        Prop<&TCancel::_Email>("_Email"),
        Prop<&TCancel::_AcquirerTransactionKey>("_AcquirerTransactionKey"),
        Prop<&TCancel::_Amount>("_Amount"),
        Prop<&TCancel::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
        Prop<&TCancel::_InitiatorTransactionKey>("_InitiatorTransactionKey"),
    });
    return tabela;
}

// The variant of TCancel that takes a whole _AuthorizationReport in place of the separate keys and
// amount. TAuthorizeResponse and TSendAuthorizationResponse have a property of that same name.
const PropertyTable& TCancelByAuthorizationReport::Properties() {
    static const EntityTable<TCancelByAuthorizationReport> tabela("TCancelByAuthorizationReport", {
        Prop<&TCancelByAuthorizationReport::_Language>("_Language"),
        Prop<&TCancelByAuthorizationReport::_RequestKey>("_RequestKey"),
        Prop<&TCancelByAuthorizationReport::_Email>("_Email"),
        Prop<&TCancelByAuthorizationReport::_AuthorizationReport>("_AuthorizationReport"),
        Prop<&TCancelByAuthorizationReport::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
    });
    return tabela;
}

// Carries nothing beyond the common pair and _CardPaymentAuthorizer. TClosePinpadConnection,
// TGetKey, TGetSecurePan, TOpenPinpadConnection, TPing and TReadMagneticCardTrailer have the same
// three names, so the class name is what tells these seven apart.
const PropertyTable& TCancelPinpadCommand::Properties() {
    static const EntityTable<TCancelPinpadCommand> tabela("TCancelPinpadCommand", {
        Prop<&TCancelPinpadCommand::_Language>("_Language"),
        Prop<&TCancelPinpadCommand::_RequestKey>("_RequestKey"),
        Prop<&TCancelPinpadCommand::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
    });
    return tabela;
}

// _DownKey and _UpKey are separate properties, and the table itself does not check that they
// differ. The response brings no result of its own, only the four common properties.
const PropertyTable& TChangeDataPickerKeys::Properties() {
    static const EntityTable<TChangeDataPickerKeys> tabela("TChangeDataPickerKeys", {
        Prop<&TChangeDataPickerKeys::_Language>("_Language"),
        Prop<&TChangeDataPickerKeys::_RequestKey>("_RequestKey"),
        Prop<&TChangeDataPickerKeys::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
        Prop<&TChangeDataPickerKeys::_DownKey>("_DownKey"),
        Prop<&TChangeDataPickerKeys::_UpKey>("_UpKey"),
    });
    return tabela;
}

// One of the seven requests made of the three shared names. Its response answers with _IsClosed,
// where opening answers with _IsOpened.
const PropertyTable& TClosePinpadConnection::Properties() {
    static const EntityTable<TClosePinpadConnection> tabela("TClosePinpadConnection", {
        Prop<&TClosePinpadConnection::_Language>("_Language"),
        Prop<&TClosePinpadConnection::_RequestKey>("_RequestKey"),
        Prop<&TClosePinpadConnection::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
    });
    return tabela;
}

// Has _PinpadMessages and _StoneCode directly at the top level, where other requests have
// _CardPaymentAuthorizer, whose table lists both names. The response then returns a collection of
// authorizers.
const PropertyTable& TGetAllPinpads::Properties() {
    static const EntityTable<TGetAllPinpads> tabela("TGetAllPinpads", {
        Prop<&TGetAllPinpads::_Language>("_Language"),
        Prop<&TGetAllPinpads::_RequestKey>("_RequestKey"),
        Prop<&TGetAllPinpads::_EnableWifi>("_EnableWifi"),
        Prop<&TGetAllPinpads::_PinpadMessages>("_PinpadMessages"),
        Prop<&TGetAllPinpads::_StoneCode>("_StoneCode"),
    });
    return tabela;
}

// Adds only _Currency to the three shared names; the amount itself is not part of the request and
// comes back as _Amount in TGetAmountResponse.
const PropertyTable& TGetAmount::Properties() {
    static const EntityTable<TGetAmount> tabela("TGetAmount", {
        Prop<&TGetAmount::_Language>("_Language"),
        Prop<&TGetAmount::_RequestKey>("_RequestKey"),
        Prop<&TGetAmount::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
        Prop<&TGetAmount::_Currency>("_Currency"),
    });
    return tabela;
}

// Consists of the three shared names alone; which key was pressed is found in _KeyPressed of the
// response.
const PropertyTable& TGetKey::Properties() {
    static const EntityTable<TGetKey> tabela("TGetKey", {
        Prop<&TGetKey::_Language>("_Language"),
        Prop<&TGetKey::_RequestKey>("_RequestKey"),
        Prop<&TGetKey::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
    });
    return tabela;
}

// The limits here are lengths, _MinimumLength and _MaximumLength, not values as in
// TGetNumericValueInRange. _FirstLine and _SecondLine have the same names as in TShowMessage, and
// _TimeOut occurs in no other table.
const PropertyTable& TGetNumericInput::Properties() {
    static const EntityTable<TGetNumericInput> tabela("TGetNumericInput", {
        Prop<&TGetNumericInput::_Language>("_Language"),
        Prop<&TGetNumericInput::_RequestKey>("_RequestKey"),
        Prop<&TGetNumericInput::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
        Prop<&TGetNumericInput::_FirstLine>("_FirstLine"),
        Prop<&TGetNumericInput::_MaximumLength>("_MaximumLength"),
        Prop<&TGetNumericInput::_MinimumLength>("_MinimumLength"),
        Prop<&TGetNumericInput::_SecondLine>("_SecondLine"),
        Prop<&TGetNumericInput::_TimeOut>("_TimeOut"),
    });
    return tabela;
}

// Lists the same five names as TGetTextValueInOptions. They remain two classes with two tables, so
// a property added for one kind of option has to be added to the other by hand if both need it.
const PropertyTable& TGetNumericValueInOptions::Properties() {
    static const EntityTable<TGetNumericValueInOptions> tabela("TGetNumericValueInOptions", {
        Prop<&TGetNumericValueInOptions::_Language>("_Language"),
        Prop<&TGetNumericValueInOptions::_RequestKey>("_RequestKey"),
        Prop<&TGetNumericValueInOptions::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
        Prop<&TGetNumericValueInOptions::_Label>("_Label"),
        Prop<&TGetNumericValueInOptions::_Options>("_Options"),
    });
    return tabela;
}

// Takes _MinimumLimit and _MaximumLimit in place of the _Options of the two option requests. The
// table only names the two limits; it does not compare them, so a minimum above the maximum is not
// stopped at this point.
const PropertyTable& TGetNumericValueInRange::Properties() {
    static const EntityTable<TGetNumericValueInRange> tabela("TGetNumericValueInRange", {
        Prop<&TGetNumericValueInRange::_Language>("_Language"),
        Prop<&TGetNumericValueInRange::_RequestKey>("_RequestKey"),
        Prop<&TGetNumericValueInRange::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
        Prop<&TGetNumericValueInRange::_Label>("_Label"),
        Prop<&TGetNumericValueInRange::_MaximumLimit>("_MaximumLimit"),
        Prop<&TGetNumericValueInRange::_MinimumLimit>("_MinimumLimit"),
    });
    return tabela;
}

// Differs from TGetAllPinpads by one property, _PinpadPortName, and its response returns a single
// _CardPaymentAuthorizer instead of a collection.
const PropertyTable& TGetOneOrFirstPinpad::Properties() {
    static const EntityTable<TGetOneOrFirstPinpad> tabela("TGetOneOrFirstPinpad", {
        Prop<&TGetOneOrFirstPinpad::_Language>("_Language"),
        Prop<&TGetOneOrFirstPinpad::_RequestKey>("_RequestKey"),
        Prop<&TGetOneOrFirstPinpad::_EnableWifi>("_EnableWifi"),
        Prop<&TGetOneOrFirstPinpad::_PinpadMessages>("_PinpadMessages"),
        Prop<&TGetOneOrFirstPinpad::_PinpadPortName>("_PinpadPortName"),
        Prop<&TGetOneOrFirstPinpad::_StoneCode>("_StoneCode"),
    });
    return tabela;
}

// Takes no card: the three shared names are all it has, and the response returns _MaskedPan.
const PropertyTable& TGetSecurePan::Properties() {
    static const EntityTable<TGetSecurePan> tabela("TGetSecurePan", {
        Prop<&TGetSecurePan::_Language>("_Language"),
        Prop<&TGetSecurePan::_RequestKey>("_RequestKey"),
        Prop<&TGetSecurePan::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
    });
    return tabela;
}

// The text counterpart of TGetNumericValueInOptions, name for name. Both responses return the
// choice as _Value, so the response class has to be known to tell which request was answered.
const PropertyTable& TGetTextValueInOptions::Properties() {
    static const EntityTable<TGetTextValueInOptions> tabela("TGetTextValueInOptions", {
        Prop<&TGetTextValueInOptions::_Language>("_Language"),
        Prop<&TGetTextValueInOptions::_RequestKey>("_RequestKey"),
        Prop<&TGetTextValueInOptions::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
        Prop<&TGetTextValueInOptions::_Label>("_Label"),
        Prop<&TGetTextValueInOptions::_Options>("_Options"),
    });
    return tabela;
}

// The pair of TClosePinpadConnection, built of the same three names. The authorizer travels in the
// request itself, so the message does not rest on an earlier one to say which pinpad is meant.
const PropertyTable& TOpenPinpadConnection::Properties() {
    static const EntityTable<TOpenPinpadConnection> tabela("TOpenPinpadConnection", {
        Prop<&TOpenPinpadConnection::_Language>("_Language"),
        Prop<&TOpenPinpadConnection::_RequestKey>("_RequestKey"),
        Prop<&TOpenPinpadConnection::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
    });
    return tabela;
}

// Asks with the three shared names; the answer is in _IsConnected, apart from the _Failure and
// _StatusCode that every response carries.
const PropertyTable& TPing::Properties() {
    static const EntityTable<TPing> tabela("TPing", {
        Prop<&TPing::_Language>("_Language"),
        Prop<&TPing::_RequestKey>("_RequestKey"),
        Prop<&TPing::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
    });
    return tabela;
}

// Begins the step-by-step route, as the property names show: the _Card and _Transaction returned
// here are what TReadPassword takes, and TSendAuthorization takes both again together with
// _Password.
const PropertyTable& TReadCard::Properties() {
    static const EntityTable<TReadCard> tabela("TReadCard", {
        Prop<&TReadCard::_Language>("_Language"),
        Prop<&TReadCard::_RequestKey>("_RequestKey"),
        Prop<&TReadCard::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
        Prop<&TReadCard::_Transaction>("_Transaction"),
    });
    return tabela;
}

// Has no _Transaction, unlike TReadCard, and its response returns three tracks instead of a _Card.
const PropertyTable& TReadMagneticCardTrailer::Properties() {
    static const EntityTable<TReadMagneticCardTrailer> tabela("TReadMagneticCardTrailer", {
        Prop<&TReadMagneticCardTrailer::_Language>("_Language"),
        Prop<&TReadMagneticCardTrailer::_RequestKey>("_RequestKey"),
        Prop<&TReadMagneticCardTrailer::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
    });
    return tabela;
}

// Needs the _Card that TReadCardResponse returns, and so comes after the card has been read. The
// response adds _Password and returns _Card and _Transaction again.
const PropertyTable& TReadPassword::Properties() {
    static const EntityTable<TReadPassword> tabela("TReadPassword", {
        Prop<&TReadPassword::_Language>("_Language"),
        Prop<&TReadPassword::_RequestKey>("_RequestKey"),
        Prop<&TReadPassword::_Card>("_Card"),
        Prop<&TReadPassword::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
        Prop<&TReadPassword::_Transaction>("_Transaction"),
    });
    return tabela;
}

// One of the two requests with nothing but the common pair. The class name differs from the next
// one by a final s only, and so does the response, which returns one authorizer here and a
// collection there.
const PropertyTable& TRetrieveAvailableDevice::Properties() {
    static const EntityTable<TRetrieveAvailableDevice> tabela("TRetrieveAvailableDevice", {
        Prop<&TRetrieveAvailableDevice::_Language>("_Language"),
        Prop<&TRetrieveAvailableDevice::_RequestKey>("_RequestKey"),
    });
    return tabela;
}

// Same properties as the singular request above; only the class name and the shape of the response
// differ. Mixing up the two names would compile, since both classes have both members.
const PropertyTable& TRetrieveAvailableDevices::Properties() {
    static const EntityTable<TRetrieveAvailableDevices> tabela("TRetrieveAvailableDevices", {
        Prop<&TRetrieveAvailableDevices::_Language>("_Language"),
        Prop<&TRetrieveAvailableDevices::_RequestKey>("_RequestKey"),
    });
    return tabela;
}

// Closes the route through TReadCard and TReadPassword: _Card, _Password and _Transaction bear the
// names under which TReadPasswordResponse returns them. The response has the same properties as
// TAuthorizeResponse.
const PropertyTable& TSendAuthorization::Properties() {
    static const EntityTable<TSendAuthorization> tabela("TSendAuthorization", {
        Prop<&TSendAuthorization::_Language>("_Language"),
        Prop<&TSendAuthorization::_RequestKey>("_RequestKey"),
        Prop<&TSendAuthorization::_Card>("_Card"),
        Prop<&TSendAuthorization::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
        Prop<&TSendAuthorization::_Password>("_Password"),
        Prop<&TSendAuthorization::_Transaction>("_Transaction"),
    });
    return tabela;
}

// Puts the capture data in one _Completion property instead of spreading its keys and amount over
// the request, as TCancel does with its own.
const PropertyTable& TSendCompletion::Properties() {
    static const EntityTable<TSendCompletion> tabela("TSendCompletion", {
        Prop<&TSendCompletion::_Language>("_Language"),
        Prop<&TSendCompletion::_RequestKey>("_RequestKey"),
        Prop<&TSendCompletion::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
        Prop<&TSendCompletion::_Completion>("_Completion"),
    });
    return tabela;
}

// _Padding occurs only here. The two lines are separate properties, not one text with a break, and
// the response reports back through _WasDisplayed.
const PropertyTable& TShowMessage::Properties() {
    static const EntityTable<TShowMessage> tabela("TShowMessage", {
        Prop<&TShowMessage::_Language>("_Language"),
        Prop<&TShowMessage::_RequestKey>("_RequestKey"),
        Prop<&TShowMessage::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
        Prop<&TShowMessage::_FirstLine>("_FirstLine"),
        Prop<&TShowMessage::_Padding>("_Padding"),
        Prop<&TShowMessage::_SecondLine>("_SecondLine"),
    });
    return tabela;
}

// The first of the responses. All 26 open with _Failure, _OperationErrors, _RequestKey and
// _StatusCode, in that order, and the result of the operation follows. A new response has to list
// the four itself, because no table here takes them over from another.
const PropertyTable& TActivationResponse::Properties() {
    static const EntityTable<TActivationResponse> tabela("TActivationResponse", {
        Prop<&TActivationResponse::_Failure>("_Failure"),
        Prop<&TActivationResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TActivationResponse::_RequestKey>("_RequestKey"),
        Prop<&TActivationResponse::_StatusCode>("_StatusCode"),
        Prop<&TActivationResponse::_ActivationReport>("_ActivationReport"),
    });
    return tabela;
}

// Returns its result in _AuthorizationReport, whose table has an outcome of its own, _WasApproved.
// _Failure at this level and _WasApproved inside the report are therefore two separate answers.
const PropertyTable& TAuthorizeResponse::Properties() {
    static const EntityTable<TAuthorizeResponse> tabela("TAuthorizeResponse", {
        Prop<&TAuthorizeResponse::_Failure>("_Failure"),
        Prop<&TAuthorizeResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TAuthorizeResponse::_RequestKey>("_RequestKey"),
        Prop<&TAuthorizeResponse::_StatusCode>("_StatusCode"),
        Prop<&TAuthorizeResponse::_AuthorizationReport>("_AuthorizationReport"),
    });
    return tabela;
}

// Property for property the same as TAuthorizeResponse, so both routes to an authorization can be
// read alike. The tables are still separate, each bound to its own class.
const PropertyTable& TSendAuthorizationResponse::Properties() {
    static const EntityTable<TSendAuthorizationResponse> tabela("TSendAuthorizationResponse", {
        Prop<&TSendAuthorizationResponse::_Failure>("_Failure"),
        Prop<&TSendAuthorizationResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TSendAuthorizationResponse::_RequestKey>("_RequestKey"),
        Prop<&TSendAuthorizationResponse::_StatusCode>("_StatusCode"),
        Prop<&TSendAuthorizationResponse::_AuthorizationReport>("_AuthorizationReport"),
    });
    return tabela;
}

// Whether the sale was cancelled is a matter of the _WasCancelled listed by TCancellationReport;
// this level holds only the common four and the report.
const PropertyTable& TCancelResponse::Properties() {
    static const EntityTable<TCancelResponse> tabela("TCancelResponse", {
        Prop<&TCancelResponse::_Failure>("_Failure"),
        Prop<&TCancelResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TCancelResponse::_RequestKey>("_RequestKey"),
        Prop<&TCancelResponse::_StatusCode>("_StatusCode"),
        Prop<&TCancelResponse::_CancellationReport>("_CancellationReport"),
    });
    return tabela;
}

// Same five names as TCancelResponse: the two cancel requests differ in what they take, not in
// what they return.
const PropertyTable& TCancelByAuthorizationReportResponse::Properties() {
    static const EntityTable<TCancelByAuthorizationReportResponse> tabela("TCancelByAuthorizationReportResponse", {
        Prop<&TCancelByAuthorizationReportResponse::_Failure>("_Failure"),
        Prop<&TCancelByAuthorizationReportResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TCancelByAuthorizationReportResponse::_RequestKey>("_RequestKey"),
        Prop<&TCancelByAuthorizationReportResponse::_StatusCode>("_StatusCode"),
        Prop<&TCancelByAuthorizationReportResponse::_CancellationReport>("_CancellationReport"),
    });
    return tabela;
}

// Here _WasCancelled stands directly in the response and concerns the pinpad command. The property
// of the same name in TCancellationReport lies one level deeper, inside _CancellationReport.
const PropertyTable& TCancelPinpadCommandResponse::Properties() {
    static const EntityTable<TCancelPinpadCommandResponse> tabela("TCancelPinpadCommandResponse", {
        Prop<&TCancelPinpadCommandResponse::_Failure>("_Failure"),
        Prop<&TCancelPinpadCommandResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TCancelPinpadCommandResponse::_RequestKey>("_RequestKey"),
        Prop<&TCancelPinpadCommandResponse::_StatusCode>("_StatusCode"),
        Prop<&TCancelPinpadCommandResponse::_WasCancelled>("_WasCancelled"),
    });
    return tabela;
}

// The only response without a property of its own. Success or failure can be told only from the
// common four, chiefly _Failure and _OperationErrors.
const PropertyTable& TChangeDataPickerKeysResponse::Properties() {
    static const EntityTable<TChangeDataPickerKeysResponse> tabela("TChangeDataPickerKeysResponse", {
        Prop<&TChangeDataPickerKeysResponse::_Failure>("_Failure"),
        Prop<&TChangeDataPickerKeysResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TChangeDataPickerKeysResponse::_RequestKey>("_RequestKey"),
        Prop<&TChangeDataPickerKeysResponse::_StatusCode>("_StatusCode"),
    });
    return tabela;
}

// Adds the single property _IsClosed. It is not the reverse of _IsOpened in any shared state: the
// two belong to different response classes and are set apart from each other.
const PropertyTable& TClosePinpadConnectionResponse::Properties() {
    static const EntityTable<TClosePinpadConnectionResponse> tabela("TClosePinpadConnectionResponse", {
        Prop<&TClosePinpadConnectionResponse::_Failure>("_Failure"),
        Prop<&TClosePinpadConnectionResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TClosePinpadConnectionResponse::_RequestKey>("_RequestKey"),
        Prop<&TClosePinpadConnectionResponse::_StatusCode>("_StatusCode"),
        Prop<&TClosePinpadConnectionResponse::_IsClosed>("_IsClosed"),
    });
    return tabela;
}

// The authorizers come as _CardPaymentAuthorizerCollection. One of them is what the other requests
// expect under the singular name _CardPaymentAuthorizer, so the property name changes between
// answer and next request.
const PropertyTable& TGetAllPinpadsResponse::Properties() {
    static const EntityTable<TGetAllPinpadsResponse> tabela("TGetAllPinpadsResponse", {
        Prop<&TGetAllPinpadsResponse::_Failure>("_Failure"),
        Prop<&TGetAllPinpadsResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TGetAllPinpadsResponse::_RequestKey>("_RequestKey"),
        Prop<&TGetAllPinpadsResponse::_StatusCode>("_StatusCode"),
        Prop<&TGetAllPinpadsResponse::_CardPaymentAuthorizerCollection>("_CardPaymentAuthorizerCollection"),
    });
    return tabela;
}

// Shares all its names with TGetAllPinpadsResponse, so code that reads the collection by property
// name works for either one.
const PropertyTable& TRetrieveAvailableDevicesResponse::Properties() {
    static const EntityTable<TRetrieveAvailableDevicesResponse> tabela("TRetrieveAvailableDevicesResponse", {
        Prop<&TRetrieveAvailableDevicesResponse::_Failure>("_Failure"),
        Prop<&TRetrieveAvailableDevicesResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TRetrieveAvailableDevicesResponse::_RequestKey>("_RequestKey"),
        Prop<&TRetrieveAvailableDevicesResponse::_StatusCode>("_StatusCode"),
        Prop<&TRetrieveAvailableDevicesResponse::_CardPaymentAuthorizerCollection>("_CardPaymentAuthorizerCollection"),
    });
    return tabela;
}

// Out of line with the request order, where TGetAmount follows TGetAllPinpads directly: the two
// collection responses have been kept together. The position has no bearing on how a table is
// built.
const PropertyTable& TGetAmountResponse::Properties() {
    static const EntityTable<TGetAmountResponse> tabela("TGetAmountResponse", {
        Prop<&TGetAmountResponse::_Failure>("_Failure"),
        Prop<&TGetAmountResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TGetAmountResponse::_RequestKey>("_RequestKey"),
        Prop<&TGetAmountResponse::_StatusCode>("_StatusCode"),
        Prop<&TGetAmountResponse::_Amount>("_Amount"),
    });
    return tabela;
}

// _KeyPressed is the result; the table gives only its name and member, and the member's type
// decides which values it can hold.
const PropertyTable& TGetKeyResponse::Properties() {
    static const EntityTable<TGetKeyResponse> tabela("TGetKeyResponse", {
        Prop<&TGetKeyResponse::_Failure>("_Failure"),
        Prop<&TGetKeyResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TGetKeyResponse::_RequestKey>("_RequestKey"),
        Prop<&TGetKeyResponse::_StatusCode>("_StatusCode"),
        Prop<&TGetKeyResponse::_KeyPressed>("_KeyPressed"),
    });
    return tabela;
}

// The result is called _Input here, while the option and range requests return theirs as _Value.
const PropertyTable& TGetNumericInputResponse::Properties() {
    static const EntityTable<TGetNumericInputResponse> tabela("TGetNumericInputResponse", {
        Prop<&TGetNumericInputResponse::_Failure>("_Failure"),
        Prop<&TGetNumericInputResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TGetNumericInputResponse::_RequestKey>("_RequestKey"),
        Prop<&TGetNumericInputResponse::_StatusCode>("_StatusCode"),
        Prop<&TGetNumericInputResponse::_Input>("_Input"),
    });
    return tabela;
}

// _Value has to be read with the request in mind: the names in this table do not show whether a
// list of options or a range was offered.
const PropertyTable& TGetNumericValueInOptionsResponse::Properties() {
    static const EntityTable<TGetNumericValueInOptionsResponse> tabela("TGetNumericValueInOptionsResponse", {
        Prop<&TGetNumericValueInOptionsResponse::_Failure>("_Failure"),
        Prop<&TGetNumericValueInOptionsResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TGetNumericValueInOptionsResponse::_RequestKey>("_RequestKey"),
        Prop<&TGetNumericValueInOptionsResponse::_StatusCode>("_StatusCode"),
        Prop<&TGetNumericValueInOptionsResponse::_Value>("_Value"),
    });
    return tabela;
}

// The five names match those of the numeric option response. The limits that were asked for are
// not returned, so a caller who wants to compare has to keep the request.
const PropertyTable& TGetNumericValueInRangeResponse::Properties() {
    static const EntityTable<TGetNumericValueInRangeResponse> tabela("TGetNumericValueInRangeResponse", {
        Prop<&TGetNumericValueInRangeResponse::_Failure>("_Failure"),
        Prop<&TGetNumericValueInRangeResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TGetNumericValueInRangeResponse::_RequestKey>("_RequestKey"),
        Prop<&TGetNumericValueInRangeResponse::_StatusCode>("_StatusCode"),
        Prop<&TGetNumericValueInRangeResponse::_Value>("_Value"),
    });
    return tabela;
}

// The singular _CardPaymentAuthorizer can go into a later request under the same name, without the
// change that the collection responses call for.
const PropertyTable& TGetOneOrFirstPinpadResponse::Properties() {
    static const EntityTable<TGetOneOrFirstPinpadResponse> tabela("TGetOneOrFirstPinpadResponse", {
        Prop<&TGetOneOrFirstPinpadResponse::_Failure>("_Failure"),
        Prop<&TGetOneOrFirstPinpadResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TGetOneOrFirstPinpadResponse::_RequestKey>("_RequestKey"),
        Prop<&TGetOneOrFirstPinpadResponse::_StatusCode>("_StatusCode"),
        Prop<&TGetOneOrFirstPinpadResponse::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
    });
    return tabela;
}

// Same five names as TGetOneOrFirstPinpadResponse; TRetrieveAvailableDevice reaches this result
// from the common pair alone, without port name, messages or code.
const PropertyTable& TRetrieveAvailableDeviceResponse::Properties() {
    static const EntityTable<TRetrieveAvailableDeviceResponse> tabela("TRetrieveAvailableDeviceResponse", {
        Prop<&TRetrieveAvailableDeviceResponse::_Failure>("_Failure"),
        Prop<&TRetrieveAvailableDeviceResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TRetrieveAvailableDeviceResponse::_RequestKey>("_RequestKey"),
        Prop<&TRetrieveAvailableDeviceResponse::_StatusCode>("_StatusCode"),
        Prop<&TRetrieveAvailableDeviceResponse::_CardPaymentAuthorizer>("_CardPaymentAuthorizer"),
    });
    return tabela;
}

// The property is called _MaskedPan, whereas TCard calls its own _MaskedPrimaryAccountNumber. Code
// that looks properties up by name needs both spellings.
const PropertyTable& TGetSecurePanResponse::Properties() {
    static const EntityTable<TGetSecurePanResponse> tabela("TGetSecurePanResponse", {
        Prop<&TGetSecurePanResponse::_Failure>("_Failure"),
        Prop<&TGetSecurePanResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TGetSecurePanResponse::_RequestKey>("_RequestKey"),
        Prop<&TGetSecurePanResponse::_StatusCode>("_StatusCode"),
        Prop<&TGetSecurePanResponse::_MaskedPan>("_MaskedPan"),
    });
    return tabela;
}

// The third response with a _Value property, after the two numeric ones. As the name is the same
// in all three, the response class is what marks this one as text.
const PropertyTable& TGetTextValueInOptionsResponse::Properties() {
    static const EntityTable<TGetTextValueInOptionsResponse> tabela("TGetTextValueInOptionsResponse", {
        Prop<&TGetTextValueInOptionsResponse::_Failure>("_Failure"),
        Prop<&TGetTextValueInOptionsResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TGetTextValueInOptionsResponse::_RequestKey>("_RequestKey"),
        Prop<&TGetTextValueInOptionsResponse::_StatusCode>("_StatusCode"),
        Prop<&TGetTextValueInOptionsResponse::_Value>("_Value"),
    });
    return tabela;
}

// _IsOpened is listed beside _Failure, not instead of it, so a caller can see both whether the
// operation failed and how the connection stands.
const PropertyTable& TOpenPinpadConnectionResponse::Properties() {
    static const EntityTable<TOpenPinpadConnectionResponse> tabela("TOpenPinpadConnectionResponse", {
        Prop<&TOpenPinpadConnectionResponse::_Failure>("_Failure"),
        Prop<&TOpenPinpadConnectionResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TOpenPinpadConnectionResponse::_RequestKey>("_RequestKey"),
        Prop<&TOpenPinpadConnectionResponse::_StatusCode>("_StatusCode"),
        Prop<&TOpenPinpadConnectionResponse::_IsOpened>("_IsOpened"),
    });
    return tabela;
}

// _IsConnected carries the answer of the ping, while _StatusCode and _Failure speak of the request
// as such.
const PropertyTable& TPingResponse::Properties() {
    static const EntityTable<TPingResponse> tabela("TPingResponse", {
        Prop<&TPingResponse::_Failure>("_Failure"),
        Prop<&TPingResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TPingResponse::_RequestKey>("_RequestKey"),
        Prop<&TPingResponse::_StatusCode>("_StatusCode"),
        Prop<&TPingResponse::_IsConnected>("_IsConnected"),
    });
    return tabela;
}

// Returns _Transaction beside _Card. Carrying on with the returned pair, and not with the
// transaction first sent, keeps whatever the read may have changed in it.
const PropertyTable& TReadCardResponse::Properties() {
    static const EntityTable<TReadCardResponse> tabela("TReadCardResponse", {
        Prop<&TReadCardResponse::_Failure>("_Failure"),
        Prop<&TReadCardResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TReadCardResponse::_RequestKey>("_RequestKey"),
        Prop<&TReadCardResponse::_StatusCode>("_StatusCode"),
        Prop<&TReadCardResponse::_Card>("_Card"),
        Prop<&TReadCardResponse::_Transaction>("_Transaction"),
    });
    return tabela;
}

// Each track has a property of its own, so a track without data can be told from its neighbours by
// name and not by position in a list.
const PropertyTable& TReadMagneticCardTrailerResponse::Properties() {
    static const EntityTable<TReadMagneticCardTrailerResponse> tabela("TReadMagneticCardTrailerResponse", {
        Prop<&TReadMagneticCardTrailerResponse::_Failure>("_Failure"),
        Prop<&TReadMagneticCardTrailerResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TReadMagneticCardTrailerResponse::_RequestKey>("_RequestKey"),
        Prop<&TReadMagneticCardTrailerResponse::_StatusCode>("_StatusCode"),
        Prop<&TReadMagneticCardTrailerResponse::_Track1>("_Track1"),
        Prop<&TReadMagneticCardTrailerResponse::_Track2>("_Track2"),
        Prop<&TReadMagneticCardTrailerResponse::_Track3>("_Track3"),
    });
    return tabela;
}

// With seven properties this is one of the two longest responses, the other being
// TReadMagneticCardTrailerResponse. Three of them, _Card, _Password and _Transaction, are just
// those TSendAuthorization takes beyond the shared names.
const PropertyTable& TReadPasswordResponse::Properties() {
    static const EntityTable<TReadPasswordResponse> tabela("TReadPasswordResponse", {
        Prop<&TReadPasswordResponse::_Failure>("_Failure"),
        Prop<&TReadPasswordResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TReadPasswordResponse::_RequestKey>("_RequestKey"),
        Prop<&TReadPasswordResponse::_StatusCode>("_StatusCode"),
        Prop<&TReadPasswordResponse::_Card>("_Card"),
        Prop<&TReadPasswordResponse::_Password>("_Password"),
        Prop<&TReadPasswordResponse::_Transaction>("_Transaction"),
    });
    return tabela;
}

// Gives the outcome directly as _WasApproved, without a report; in an authorization the property
// of that name sits inside _AuthorizationReport.
const PropertyTable& TSendCompletionResponse::Properties() {
    static const EntityTable<TSendCompletionResponse> tabela("TSendCompletionResponse", {
        Prop<&TSendCompletionResponse::_Failure>("_Failure"),
        Prop<&TSendCompletionResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TSendCompletionResponse::_RequestKey>("_RequestKey"),
        Prop<&TSendCompletionResponse::_StatusCode>("_StatusCode"),
        Prop<&TSendCompletionResponse::_WasApproved>("_WasApproved"),
    });
    return tabela;
}

// The last table, and the last entry in ClassesJsonStone too, whose list follows the order of the
// definitions.
const PropertyTable& TShowMessageResponse::Properties() {
    static const EntityTable<TShowMessageResponse> tabela("TShowMessageResponse", {
        Prop<&TShowMessageResponse::_Failure>("_Failure"),
        Prop<&TShowMessageResponse::_OperationErrors>("_OperationErrors"),
        Prop<&TShowMessageResponse::_RequestKey>("_RequestKey"),
        Prop<&TShowMessageResponse::_StatusCode>("_StatusCode"),
        Prop<&TShowMessageResponse::_WasDisplayed>("_WasDisplayed"),
    });
    return tabela;
}

// The single list of what is registered. A class with a Properties() but no line here is still
// reachable through its own method, yet neither entered in nor taken out of the registry by the
// two functions below. The order is the same as above: 14 shared parts, then the requests, then
// the responses, so the parts are registered before the messages that have properties named after
// them.
const std::vector<const PropertyTable*>& ClassesJsonStone() {
    // Filling the vector calls every Properties(), so the first call builds all tables not built
    // before. As they are complete before the vector is, static destruction removes the vector
    // first, and its pointers do not outlive their targets.
    static const std::vector<const PropertyTable*> classes = {
        &TOperationErrorsItem::Properties(),
        &TAddress::Properties(),
        &TInstallment::Properties(),
        &TInstallmentContract::Properties(),
        &TPinpadInformation::Properties(),
        &TPinpadMessages::Properties(),
        &TCard::Properties(),
        &TPassword::Properties(),
        &TCompletion::Properties(),
        &TCardPaymentAuthorizer::Properties(),
        &TTransaction::Properties(),
        &TAuthorizationReport::Properties(),
        &TCancellationReport::Properties(),
        &TActivationReport::Properties(),
        &TActivation::Properties(),
        &TAuthorize::Properties(),
        &TCancel::Properties(),
        &TCancelByAuthorizationReport::Properties(),
        &TCancelPinpadCommand::Properties(),
        &TChangeDataPickerKeys::Properties(),
        &TClosePinpadConnection::Properties(),
        &TGetAllPinpads::Properties(),
        &TGetAmount::Properties(),
        &TGetKey::Properties(),
        &TGetNumericInput::Properties(),
        &TGetNumericValueInOptions::Properties(),
        &TGetNumericValueInRange::Properties(),
        &TGetOneOrFirstPinpad::Properties(),
        &TGetSecurePan::Properties(),
        &TGetTextValueInOptions::Properties(),
        &TOpenPinpadConnection::Properties(),
        &TPing::Properties(),
        &TReadCard::Properties(),
        &TReadMagneticCardTrailer::Properties(),
        &TReadPassword::Properties(),
        &TRetrieveAvailableDevice::Properties(),
        &TRetrieveAvailableDevices::Properties(),
        &TSendAuthorization::Properties(),
        &TSendCompletion::Properties(),
        &TShowMessage::Properties(),
        &TActivationResponse::Properties(),
        &TAuthorizeResponse::Properties(),
        &TSendAuthorizationResponse::Properties(),
        &TCancelResponse::Properties(),
        &TCancelByAuthorizationReportResponse::Properties(),
        &TCancelPinpadCommandResponse::Properties(),
        &TChangeDataPickerKeysResponse::Properties(),
        &TClosePinpadConnectionResponse::Properties(),
        &TGetAllPinpadsResponse::Properties(),
        &TRetrieveAvailableDevicesResponse::Properties(),
        &TGetAmountResponse::Properties(),
        &TGetKeyResponse::Properties(),
        &TGetNumericInputResponse::Properties(),
        &TGetNumericValueInOptionsResponse::Properties(),
        &TGetNumericValueInRangeResponse::Properties(),
        &TGetOneOrFirstPinpadResponse::Properties(),
        &TRetrieveAvailableDeviceResponse::Properties(),
        &TGetSecurePanResponse::Properties(),
        &TGetTextValueInOptionsResponse::Properties(),
        &TOpenPinpadConnectionResponse::Properties(),
        &TPingResponse::Properties(),
        &TReadCardResponse::Properties(),
        &TReadMagneticCardTrailerResponse::Properties(),
        &TReadPasswordResponse::Properties(),
        &TSendCompletionResponse::Properties(),
        &TShowMessageResponse::Properties(),
    };
    // Later calls return the same vector without building anything, so registering and removing
    // work on identical pointers.
    return classes;
}

// Has to be called explicitly; the tables do not register themselves when they are built. It hands
// the registry a reference to each static table. An exception from Registrar would end the loop
// and leave the earlier classes registered, as there is no rollback here.
void RegistrarClassesJsonStone() {
    for (const PropertyTable* tabela : ClassesJsonStone()) foundation::TRegistroClasses::Registrar(*tabela);
}

// Takes out the same classes by name, so the name in a table's constructor is what counts, not the
// table's address. The tables themselves stay alive, and RegistrarClassesJsonStone can enter them
// again later. Called first, before any registration, it still builds all the tables in order to
// learn their names.
void RemoverClassesJsonStone() {
    for (const PropertyTable* tabela : ClassesJsonStone()) foundation::TRegistroClasses::Remover(tabela->class_name());
}

}  // namespace bindings::soap
