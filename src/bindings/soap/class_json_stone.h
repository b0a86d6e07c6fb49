/*
 * Plain structs that own all they hold: strings and numbers by value, nested objects through
 * unique_ptr, lists through vector, so destroying a message frees its whole tree. They share no
 * base class: each request repeats _Language and _RequestKey, and each response repeats _Failure,
 * _OperationErrors, _RequestKey and _StatusCode, so a change to either set has to be made struct
 * by struct. Properties() gives the table for one struct, ClassesJsonStone gathers the tables, and
 * registration has to come before a lookup by name. Data structs stand first because the messages
 * use them as member types.
 */
#pragma once
// The JSON messages of the card acquirer's pinpad payment interface: one
// request and one response class per command and the data classes they
// carry. Each field is a property named with a leading "_" before its JSON
// key (the mapper drops it); an object field "_Name" holds a "TName", a list
// field a list of its item class. Nothing in the program builds or reads
// these messages: they are registered by name at start
// (RegistrarClassesJsonStone) so the JSON mapper can find them.
#include <memory>
#include <string>
#include <vector>

#include "foundation/database/property_table.h"

namespace bindings::soap {

// ---- data classes ----

struct TOperationErrorsItem {
    // Text, unlike the numeric _StatusCode of the responses that carry these items, so a code with
    // letters or leading zeros keeps its form.
    std::string _Code;
    std::string _Field;
    std::string _Message;
    // Static, so the table can be reached by type, with no instance at hand. C++ has no reflection
    // that would pick up a new field, so adding, renaming or removing one means changing the table
    // too. ClassesJsonStone hands out pointers to these tables, so each must stay alive at the
    // same address while that list is in use. The same holds for the other Properties() methods
    // below.
    static const foundation::PropertyTable& Properties();
};

struct TAddress {
    std::string _City;
    std::string _Complement;
    std::string _District;
    // As text, this field and _ZipCode can hold what a number would lose, such as "12A" or the
    // leading zero of "01310".
    std::string _DoorNumber;
    std::string _Neighborhood;
    std::string _Street;
    std::string _ZipCode;
    static const foundation::PropertyTable& Properties();
};

struct TInstallment {
    // Every numeric field in these structs is a double, which matches JSON's single number type.
    // Whole values up to 2^53 are exact, so a count such as 12 has no rounding error. The
    // initializer matters: without it, a default-built object would hold an indeterminate value.
    double _Number = 0;
    std::string _Type;
    static const foundation::PropertyTable& Properties();
};

// Same fields as TInstallment but a separate type: TTransaction holds this one,
// TAuthorizationReport the other. Merging them would break the rule that a field _Name holds a
// TName, and a pointer to one cannot be assigned to the other.
struct TInstallmentContract {
    double _Number = 0;
    std::string _Type;
    static const foundation::PropertyTable& Properties();
};

struct TPinpadInformation {
    // False is also the starting value, so it cannot tell "not contactless" from "not reported".
    // The other bool fields share this limit.
    bool _IsContactless = false;
    std::string _ManufacturerName;
    std::string _ManufacturerVersion;
    std::string _Model;
    std::string _OperatingSystemVersion;
    std::string _SerialNumber;
    std::string _Specifications;
    static const foundation::PropertyTable& Properties();
};

struct TPinpadMessages {
    std::string _ApprovedMessage;
    std::string _CreditLabel;
    std::string _DebitLabel;
    std::string _DeclinedMessage;
    std::string _InitializationMessage;
    std::string _MainLabel;
    std::string _ProcessingMessage;
    std::string _TransactionTypeMenuLabel;
    static const foundation::PropertyTable& Properties();
};

// Travels both ways: TReadCardResponse and TReadPasswordResponse return it, TReadPassword and
// TSendAuthorization take it, and TAuthorizationReport includes it. A changed field therefore
// affects requests and responses alike.
struct TCard {
    std::string _ApplicationCryptogram;
    std::string _ApplicationId;
    double _BrandId = 0;
    std::string _BrandName;
    std::string _CardType;
    std::string _CardholderName;
    std::string _ExpirationDate;
    std::string _MaskedPrimaryAccountNumber;
    bool _NeedsPassword = false;
    static const foundation::PropertyTable& Properties();
};

// Returned by TReadPasswordResponse and taken by TSendAuthorization, so its fields must keep the
// same form in both directions.
struct TPassword {
    std::string _ApplicationCryptogram;
    std::string _EmvData;
    bool _IsOnline = false;
    std::string _KeySerialNumber;
    std::string _PinBlock;
    static const foundation::PropertyTable& Properties();
};

struct TCompletion {
    std::string _AcquirerTransactionKey;
    double _AmountToCapture = 0;
    std::string _InitiatorTransactionKey;
    static const foundation::PropertyTable& Properties();
};

// The handle that ties a command to a pinpad. The pinpad search and device retrieval responses
// return it, and most requests take it back. Its unique_ptr members make it movable but not
// copyable, so one instance can sit in only one request at a time; sending a second command means
// moving it on or rebuilding it field by field, nested objects included.
struct TCardPaymentAuthorizer {
    std::string _ConnectionName;
    std::unique_ptr<TPinpadInformation> _PinpadInformation;
    std::unique_ptr<TPinpadMessages> _PinpadMessages;
    std::string _SaleAffiliationKey;
    std::string _StoneCode;
    static const foundation::PropertyTable& Properties();
};

struct TTransaction {
    // Binary doubles hold most decimal fractions only approximately: 0.1 + 0.2 does not equal 0.3.
    // Compare amounts with a tolerance or after rounding. The type does not state the unit.
    double _Amount = 0;
    // A transaction built with defaults has capture off, so code that wants it must set this field
    // explicitly.
    bool _CaptureTransaction = false;
    std::string _Email;
    std::string _InitiatorTransactionKey;
    std::unique_ptr<TInstallmentContract> _InstallmentContract;
    std::string _Type;
    static const foundation::PropertyTable& Properties();
};

// The result of both TAuthorize and TSendAuthorization, and also the input of
// TCancelByAuthorizationReport. Because it owns _Card and _Installment, it passes from response to
// request by move, which leaves the response's pointer null.
struct TAuthorizationReport {
    std::string _AcquirerTransactionKey;
    double _Amount = 0;
    std::unique_ptr<TCard> _Card;
    std::string _DateTime;
    std::string _InitiatorTransactionKey;
    std::unique_ptr<TInstallment> _Installment;
    std::string _ResponseCode;
    std::string _ResponseReason;
    std::string _TransactionType;
    // An unfilled report reads as not approved. This is separate from _Failure on the enclosing
    // response, so the two have to be read together.
    bool _WasApproved = false;
    // XML carried inside a JSON string, so its quotes and line breaks must be escaped when
    // written: a="1" becomes a=\"1\" on the wire.
    std::string _XmlRequest;
    std::string _XmlResponse;
    static const foundation::PropertyTable& Properties();
};

struct TCancellationReport {
    double _CancelledAmount = 0;
    std::string _CancelledBy;
    std::string _DateTime;
    // Zero is both the default and a possible received value, so it proves nothing alone;
    // _WasCancelled holds the outcome. Unlike _ResponseCode in the other reports, this code is
    // numeric.
    double _ErrorCode = 0;
    std::string _ErrorMessage;
    std::string _TransactionId;
    bool _WasCancelled = false;
    static const foundation::PropertyTable& Properties();
};

struct TActivationReport {
    std::unique_ptr<TAddress> _Address;
    std::string _CompanyName;
    std::string _IdentityCode;
    std::string _ResponseCode;
    std::string _ResponseReason;
    std::string _SaleAffiliationKey;
    bool _WasSuccessful = false;
    std::string _XmlRequest;
    std::string _XmlResponse;
    static const foundation::PropertyTable& Properties();
};

// ---- requests ----

struct TActivation {
    std::string _Language;
    // Each response has a field of the same name and type, so a reply can be matched to the
    // request that caused it.
    std::string _RequestKey;
    std::string _StoneCode;
    static const foundation::PropertyTable& Properties();
};

// Authorization in a single exchange: the transaction goes in and a TAuthorizationReport comes
// back. TReadCard, TReadPassword and TSendAuthorization split the same work into steps.
struct TAuthorize {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::string _PinpadSerialNumber;
    std::unique_ptr<TTransaction> _Transaction;
    static const foundation::PropertyTable& Properties();
};

// Names the payment by its keys and amount, whereas TCancelByAuthorizationReport hands over the
// whole report. Both are answered with a TCancellationReport.
struct TCancel {
    std::string _Language;
    std::string _RequestKey;
    std::string _Email;
    std::string _AcquirerTransactionKey;
    double _Amount = 0;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::string _InitiatorTransactionKey;
    static const foundation::PropertyTable& Properties();
};

struct TCancelByAuthorizationReport {
    std::string _Language;
    std::string _RequestKey;
    std::string _Email;
    std::unique_ptr<TAuthorizationReport> _AuthorizationReport;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    static const foundation::PropertyTable& Properties();
};

struct TCancelPinpadCommand {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    static const foundation::PropertyTable& Properties();
};

struct TChangeDataPickerKeys {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::string _DownKey;
    std::string _UpKey;
    static const foundation::PropertyTable& Properties();
};

struct TClosePinpadConnection {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    static const foundation::PropertyTable& Properties();
};

// Has no _CardPaymentAuthorizer, since authorizers are what its response returns. The display
// messages and _StoneCode that an authorizer would carry are given here directly.
struct TGetAllPinpads {
    std::string _Language;
    std::string _RequestKey;
    bool _EnableWifi = false;
    std::unique_ptr<TPinpadMessages> _PinpadMessages;
    std::string _StoneCode;
    static const foundation::PropertyTable& Properties();
};

struct TGetAmount {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::string _Currency;
    static const foundation::PropertyTable& Properties();
};

struct TGetKey {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    static const foundation::PropertyTable& Properties();
};

struct TGetNumericInput {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::string _FirstLine;
    // Declared before the minimum, so positional initialization must give the larger length first.
    // Both start at 0, which means that setting only the minimum to 4 leaves a maximum of 0, below
    // it.
    double _MaximumLength = 0;
    double _MinimumLength = 0;
    std::string _SecondLine;
    double _TimeOut = 0;
    static const foundation::PropertyTable& Properties();
};

struct TGetNumericValueInOptions {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::string _Label;
    // Plain numbers held by value, so there are no null entries to check for, unlike the lists of
    // unique_ptr. An empty list means no choices were set.
    std::vector<double> _Options;
    static const foundation::PropertyTable& Properties();
};

struct TGetNumericValueInRange {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::string _Label;
    // Both limits start at 0, so setting only this one to 50 describes the range 0 to 50.
    double _MaximumLimit = 0;
    double _MinimumLimit = 0;
    static const foundation::PropertyTable& Properties();
};

struct TGetOneOrFirstPinpad {
    std::string _Language;
    std::string _RequestKey;
    bool _EnableWifi = false;
    std::unique_ptr<TPinpadMessages> _PinpadMessages;
    std::string _PinpadPortName;
    std::string _StoneCode;
    static const foundation::PropertyTable& Properties();
};

struct TGetSecurePan {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    static const foundation::PropertyTable& Properties();
};

struct TGetTextValueInOptions {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::string _Label;
    std::vector<std::string> _Options;
    static const foundation::PropertyTable& Properties();
};

struct TOpenPinpadConnection {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    static const foundation::PropertyTable& Properties();
};

struct TPing {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    static const foundation::PropertyTable& Properties();
};

struct TReadCard {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::unique_ptr<TTransaction> _Transaction;
    static const foundation::PropertyTable& Properties();
};

struct TReadMagneticCardTrailer {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    static const foundation::PropertyTable& Properties();
};

// Middle step of the split authorization. It takes the _Card from TReadCardResponse, and its own
// response returns card, password and transaction together.
struct TReadPassword {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCard> _Card;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::unique_ptr<TTransaction> _Transaction;
    static const foundation::PropertyTable& Properties();
};

struct TRetrieveAvailableDevice {
    std::string _Language;
    std::string _RequestKey;
    static const foundation::PropertyTable& Properties();
};

struct TRetrieveAvailableDevices {
    std::string _Language;
    std::string _RequestKey;
    static const foundation::PropertyTable& Properties();
};

// Last step of the split authorization. _Card, _Password and _Transaction can be moved straight
// out of a TReadPasswordResponse; the authorizer has to be supplied separately, because that
// response does not carry it.
struct TSendAuthorization {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCard> _Card;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::unique_ptr<TPassword> _Password;
    std::unique_ptr<TTransaction> _Transaction;
    static const foundation::PropertyTable& Properties();
};

struct TSendCompletion {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::unique_ptr<TCompletion> _Completion;
    static const foundation::PropertyTable& Properties();
};

struct TShowMessage {
    std::string _Language;
    std::string _RequestKey;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::string _FirstLine;
    std::string _Padding;
    std::string _SecondLine;
    static const foundation::PropertyTable& Properties();
};

// ---- responses ----

struct TActivationResponse {
    bool _Failure = false;
    // Items are owned through pointers, so a response can be moved but not copied: copying the
    // vector would need to copy unique_ptr, which does not compile. Type traits may still report
    // the struct as copyable, because vector declares its copy constructor regardless.
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    std::unique_ptr<TActivationReport> _ActivationReport;
    static const foundation::PropertyTable& Properties();
};

struct TAuthorizeResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    std::unique_ptr<TAuthorizationReport> _AuthorizationReport;
    static const foundation::PropertyTable& Properties();
};

// Same fields as TAuthorizeResponse, but a type of its own, so that each command has its response
// registered under its own name.
struct TSendAuthorizationResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    std::unique_ptr<TAuthorizationReport> _AuthorizationReport;
    static const foundation::PropertyTable& Properties();
};

struct TCancelResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    std::unique_ptr<TCancellationReport> _CancellationReport;
    static const foundation::PropertyTable& Properties();
};

struct TCancelByAuthorizationReportResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    std::unique_ptr<TCancellationReport> _CancellationReport;
    static const foundation::PropertyTable& Properties();
};

struct TCancelPinpadCommandResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    bool _WasCancelled = false;
    static const foundation::PropertyTable& Properties();
};

// Carries only the four shared fields, so _Failure, _StatusCode and _OperationErrors are all there
// is to judge the outcome by.
struct TChangeDataPickerKeysResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    static const foundation::PropertyTable& Properties();
};

struct TClosePinpadConnectionResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    bool _IsClosed = false;
    static const foundation::PropertyTable& Properties();
};

struct TGetAllPinpadsResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    // Empty both when no pinpad was returned and when the field was never filled; check _Failure
    // to tell an error from an empty result. To use an entry in a later command, move it out,
    // which leaves a null slot in the vector.
    std::vector<std::unique_ptr<TCardPaymentAuthorizer>> _CardPaymentAuthorizerCollection;
    static const foundation::PropertyTable& Properties();
};

struct TRetrieveAvailableDevicesResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    std::vector<std::unique_ptr<TCardPaymentAuthorizer>> _CardPaymentAuthorizerCollection;
    static const foundation::PropertyTable& Properties();
};

struct TGetAmountResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    double _Amount = 0;
    static const foundation::PropertyTable& Properties();
};

struct TGetKeyResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    std::string _KeyPressed;
    static const foundation::PropertyTable& Properties();
};

struct TGetNumericInputResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    // A string, so typed digits keep their leading zeros: "007" stays "007", where a double would
    // give 7.
    std::string _Input;
    static const foundation::PropertyTable& Properties();
};

struct TGetNumericValueInOptionsResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    // Zero may be a real choice or just the default, so look at _Failure before using it.
    double _Value = 0;
    static const foundation::PropertyTable& Properties();
};

struct TGetNumericValueInRangeResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    double _Value = 0;
    static const foundation::PropertyTable& Properties();
};

struct TGetOneOrFirstPinpadResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    // Null until filled, so test it before use. It is a single authorizer, where
    // TGetAllPinpadsResponse returns a list.
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    static const foundation::PropertyTable& Properties();
};

struct TRetrieveAvailableDeviceResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    static const foundation::PropertyTable& Properties();
};

struct TGetSecurePanResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    std::string _MaskedPan;
    static const foundation::PropertyTable& Properties();
};

struct TGetTextValueInOptionsResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    std::string _Value;
    static const foundation::PropertyTable& Properties();
};

struct TOpenPinpadConnectionResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    bool _IsOpened = false;
    static const foundation::PropertyTable& Properties();
};

struct TPingResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    bool _IsConnected = false;
    static const foundation::PropertyTable& Properties();
};

struct TReadCardResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    std::unique_ptr<TCard> _Card;
    // Returned beside the card, so both can be moved into the TReadPassword request that follows.
    std::unique_ptr<TTransaction> _Transaction;
    static const foundation::PropertyTable& Properties();
};

struct TReadMagneticCardTrailerResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    // An empty string stands both for a track without data and for one that was not supplied, and
    // the same goes for the other two tracks.
    std::string _Track1;
    std::string _Track2;
    std::string _Track3;
    static const foundation::PropertyTable& Properties();
};

struct TReadPasswordResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    std::unique_ptr<TCard> _Card;
    std::unique_ptr<TPassword> _Password;
    std::unique_ptr<TTransaction> _Transaction;
    static const foundation::PropertyTable& Properties();
};

struct TSendCompletionResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    bool _WasApproved = false;
    static const foundation::PropertyTable& Properties();
};

struct TShowMessageResponse {
    bool _Failure = false;
    std::vector<std::unique_ptr<TOperationErrorsItem>> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
    bool _WasDisplayed = false;
    static const foundation::PropertyTable& Properties();
};

// Every class above, in declaration order (the two list classes are plain
// vectors and have no table of their own).
const std::vector<const foundation::PropertyTable*>& ClassesJsonStone();

// Registers every class in the process-wide class registry, and removes
// them again.
void RegistrarClassesJsonStone();
// Lookups by name have to finish before this call, because afterwards the names are gone until
// RegistrarClassesJsonStone runs again. Message objects that already exist hold no link to the
// registry, so their fields remain usable.
void RemoverClassesJsonStone();

}  // namespace bindings::soap
