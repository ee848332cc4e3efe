/*
 * Implements the test model: an order whose required Note has a fixed look-up list and whose file
 * filters always gain a pictures entry. Alongside it is an in-memory connector that keeps stored
 * objects in a map keyed by Id and records stores, transactions and queries.
 * RegisterExposerTestModel registers the address, customer and order classes with their published
 * attributes once per process. MakeOrder registers first, builds an order through that metadata,
 * and fills its Id, description, note and the customer's name.
 */
#include "ExposerTestModel.h"

#include "model/QVInstantAttributes.h"

// Adds Note after the base attributes and marks it required, so CheckValues can report it.
void TExpoOrder::BeforeCreateAttributes() {
    TQVInstantObject::BeforeCreateAttributes();
    auto note = std::make_unique<TQVInstantString>(this, QStringLiteral("Note"));
    note->SetRequired(true);
    AddAttribute(std::move(note));
}

// Base checks run first, then Note's own check appends any error under the label Note.
void TExpoOrder::CheckValues(TStringList& errorList) {
    TQVInstantObject::CheckValues(errorList);
    CheckQVAttributeValid(*AttributeByName("Note"), errorList, QStringLiteral("Note"));
}

// Matches Note in any letter case; every other name goes to the base lookup.
TInstantAttribute* TExpoOrder::FindQVAttribute(const QString& name) const {
    if (name.compare("Note", Qt::CaseInsensitive) == 0)
        return AttributeByName("Note");
    return TQVInstantObject::FindQVAttribute(name);
}

// Only the exact, case-sensitive name matches. Values and the descriptions below are paired by
// position: A with Alpha, B with Beta.
void TExpoOrder::GetLookupValues(const QString& attributeName, TStringList& values) const {
    if (attributeName == "Note") {
        values.Add("A");
        values.Add("B");
    }
}

void TExpoOrder::GetLookupDescriptions(const QString& attributeName,
                                       TStringList& descriptions) const {
    if (attributeName == "Note") {
        descriptions.Add("Alpha");
        descriptions.Add("Beta");
    }
}

// Appends to whatever filter the caller passed, for every attribute name.
void TExpoOrder::GetAttributeDialogFilter(const QString&, QString& filter) const {
    filter += "|Pictures|*.png";
}

// An Id of FAIL raises before anything is logged or kept. Otherwise a shared reference replaces
// any earlier entry with the same Id.
void TExpoConnector::InternalStoreObject(TInstantObject& object, TInstantConflictAction) {
    if (object.Id() == "FAIL")
        throw EInstantError("store refused");
    Log << "store " + object.Id();
    Store[object.Id()] = TInstantRef<TInstantObject>::Share(&object);
}

// Removes by Id; an Id not in the map is ignored.
void TExpoConnector::InternalDisposeObject(TInstantObject& object, TInstantConflictAction) {
    Store.erase(object.Id());
}

// Copies into the object only an entry with the same class metadata. A missing Id or another class
// answers false.
bool TExpoConnector::InternalRetrieveObject(TInstantObject& object, const QString& id) {
    const auto it = Store.find(id);
    if (it == Store.end() || it->second->Metadata() != object.Metadata())
        return false;
    object.Assign(*it->second);
    return true;
}

// Records the query's class and parameters for the tests. Then returns the stored objects whose
// class name matches exactly, in Id order; the parameters filter nothing.
void TExpoConnector::InternalSelectObjects(const TInstantQueryCommand& command,
                                           const TInstantQueryParams& params,
                                           std::vector<TInstantRef<TInstantObject>>& objects) {
    LastCommandClass = command.ClassName;
    LastParams = params;
    for (const auto& [id, object] : Store)
        if (object->ClassName() == command.ClassName)
            objects.push_back(object);
}

namespace {

// Strings get a size of 40, other types 0. ObjectClassName names the class of a part or reference.
TInstantAttributeMetadata Attr(const QString& name, TInstantAttributeType type,
                               const QString& objectClass = {}) {
    TInstantAttributeMetadata a;
    a.Name = name;
    a.AttributeType = type;
    a.Size = type == TInstantAttributeType::atString ? 40 : 0;
    a.ObjectClassName = objectClass;
    return a;
}

} // namespace

void RegisterExposerTestModel() {
    // The static's initializer runs only on the first call, so later calls do not register the
    // classes again.
    static const bool done = [] {
        using AT = TInstantAttributeType;
        const QString base = QVInstantObjectClass()->ClassName();
        auto address = std::make_unique<TInstantClassMetadata>(
            "TExpoAddress", base, std::vector{Attr("City", AT::atString)},
            [] { return new TExpoAddress; });
        address->PublishAttribute("City");
        RegisterInstantClass(std::move(address));
        auto customer = std::make_unique<TInstantClassMetadata>(
            "TExpoCustomer", base,
            std::vector{Attr("Name", AT::atString), Attr("Address", AT::atPart, "TExpoAddress")},
            [] { return new TExpoCustomer; });
        customer->PublishAttribute("Name");
        customer->PublishAttribute("Address");
        RegisterInstantClass(std::move(customer));
        auto order = std::make_unique<TInstantClassMetadata>(
            "TExpoOrder", base,
            std::vector{Attr("Note", AT::atString), Attr("Qty", AT::atInteger),
                        Attr("Customer", AT::atPart, "TExpoCustomer"),
                        Attr("Previous", AT::atReference, "TExpoOrder")},
            [] { return new TExpoOrder; });
        order->PublishAttribute("Note");
        order->PublishAttribute("Qty");
        order->PublishAttribute("Customer");
        order->PublishAttribute("Previous");
        RegisterInstantClass(std::move(order));
        return true;
    }();
    (void)done;
}

TInstantRef<TExpoOrder> MakeOrder(const QString& id, TInstantConnector* connector,
                                  const QString& note) {
    RegisterExposerTestModel();
    // Registers first so the class lookup succeeds. The created object is adopted by the returned
    // reference and cast to TExpoOrder, which the registered factory builds.
    auto order = TInstantRef<TExpoOrder>::Adopt(
        static_cast<TExpoOrder*>(GetInstantClass("TExpoOrder")->CreateObject(connector)));
    order->SetId(id);
    order->SetDescription("Order " + id);
    order->Attribute<TInstantString>("Note")->SetValue(note);
    // The customer part's Name is filled through the generic attribute interface.
    GetInstantObjectProp(*order, "Customer")->AttributeByName("Name")->SetAsString("Ann");
    return order;
}
