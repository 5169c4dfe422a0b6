/*
 * Holds a JSON value as a kind tag over a union whose string, array or object is built and
 * destroyed by hand. copyFrom and moveFrom construct into storage that must own nothing, so the
 * assignments release the old payload first. Objects are vectors sorted by key and searched by
 * halving, which every insertion has to preserve. Accessors throw through jsonError when the kind
 * does not fit.
 */
#include "core/json.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace korvel {

// Throws std::runtime_error, the type parseJson catches to add the byte offset to the message.
void jsonError(const std::string& message) { throw std::runtime_error(message); }

namespace {

// Compares a stored member with a bare key, so a search builds no temporary member. The order is
// by unsigned bytes and must agree with the one the reader sorts by, or lookups in parsed objects
// would miss keys.
struct KeyLess {
    bool operator()(const JsonObject::value_type& member, std::string_view key) const {
        return std::string_view(member.first) < key;
    }
};

}  // namespace

JsonObject::JsonObject(std::initializer_list<value_type> members) {
    // With a repeated key the later member wins: a=1 followed by a=2 leaves a=2.
    for (const auto& member : members) insert_or_assign(member.first, member.second);
}

JsonObject::iterator JsonObject::find(std::string_view key) {
    auto it = std::lower_bound(members_.begin(), members_.end(), key, KeyLess{});
    // lower_bound stops at the first key not less than the one sought, which may be another key:
    // looking for b among a and c lands on c.
    return it != members_.end() && it->first == key ? it : members_.end();
}

JsonObject::const_iterator JsonObject::find(std::string_view key) const {
    auto it = std::lower_bound(members_.begin(), members_.end(), key, KeyLess{});
    return it != members_.end() && it->first == key ? it : members_.end();
}

Json& JsonObject::operator[](std::string_view key) {
    auto it = std::lower_bound(members_.begin(), members_.end(), key, KeyLess{});
    if (it != members_.end() && it->first == key) return it->second;
    // Inserting at the found position keeps the order. The vector may move its members here, so
    // references obtained earlier can dangle.
    return members_.emplace(it, std::string(key), Json())->second;
}

Json& JsonObject::insert_or_assign(std::string key, Json value) {
    auto it = std::lower_bound(members_.begin(), members_.end(), key, KeyLess{});
    if (it != members_.end() && it->first == key) {
        it->second = std::move(value);
        return it->second;
    }
    return members_.emplace(it, std::move(key), std::move(value))->second;
}

std::size_t JsonObject::erase(std::string_view key) {
    auto it = find(key);
    if (it == members_.end()) return 0;
    members_.erase(it);
    return 1;
}

// Sorted storage makes this independent of the order in which members were inserted.
bool JsonObject::operator==(const JsonObject& other) const { return members_ == other.members_; }

// The union starts none of its class members by itself, so placement new begins the lifetime of
// the one that the tag names.
Json::Json(std::string value) : kind_(Kind::String) { new (&string_) std::string(std::move(value)); }
Json::Json(Array value) : kind_(Kind::Array) { new (&array_) Array(std::move(value)); }
Json::Json(Object value) : kind_(Kind::Object) { new (&object_) Object(std::move(value)); }

Json::Json(const Json& other) : kind_(Kind::Null), int_(0) { copyFrom(other); }
Json::Json(Json&& other) noexcept : kind_(Kind::Null), int_(0) { moveFrom(std::move(other)); }

Json& Json::operator=(const Json& other) {
    if (this != &other) {
        // Copying comes before destroying: if the copy throws, this value is unchanged, and a
        // source that lives inside this value is still intact when read.
        Json copy(other);
        destroy();
        moveFrom(std::move(copy));
    }
    return *this;
}

Json& Json::operator=(Json&& other) noexcept {
    if (this == &other) return *this;
    if (!ownsMemory()) {
        // Nothing of ours can hold the source.
        moveFrom(std::move(other));
        return *this;
    }
    // The source may live inside this value; take it out before destroying ours.
    Json taken;
    taken.moveFrom(std::move(other));
    destroy();
    moveFrom(std::move(taken));
    return *this;
}

// Afterwards the tag still names a dead payload, so destroy resets it at once. Only the destructor
// can leave it that way.
void Json::release() noexcept {
    switch (kind_) {
        case Kind::String:
            string_.~basic_string();
            break;
        case Kind::Array:
            array_.~vector();
            break;
        case Kind::Object:
            object_.~JsonObject();
            break;
        default:
            break;
    }
}

void Json::destroy() noexcept {
    if (ownsMemory()) release();
    kind_ = Kind::Null;
    int_ = 0;
}

// Expects this value to own nothing. The tag is set last, so it never names a payload whose
// construction threw.
void Json::copyFrom(const Json& other) {
    switch (other.kind_) {
        case Kind::String:
            new (&string_) std::string(other.string_);
            break;
        case Kind::Array:
            new (&array_) Array(other.array_);
            break;
        case Kind::Object:
            new (&object_) Object(other.object_);
            break;
        default:
            // A Bool or Number is carried over through int_, which shares its storage in the
            // union.
            int_ = other.int_;
            break;
    }
    kind_ = other.kind_;
}

void Json::moveFrom(Json&& other) noexcept {
    switch (other.kind_) {
        case Kind::String:
            new (&string_) std::string(std::move(other.string_));
            break;
        case Kind::Array:
            new (&array_) Array(std::move(other.array_));
            break;
        case Kind::Object:
            new (&object_) Object(std::move(other.object_));
            break;
        default:
            int_ = other.int_;
            break;
    }
    kind_ = other.kind_;
    // The source ends as Null, not as an empty string or container, and its moved-from payload is
    // destroyed here.
    other.destroy();
}

bool Json::operator==(const Json& other) const {
    // Kinds are not converted, so the integer 1 and the number 1.0 are unequal.
    if (kind_ != other.kind_) return false;
    switch (kind_) {
        case Kind::Null:
            return true;
        case Kind::Bool:
            return bool_ == other.bool_;
        case Kind::Int:
            return int_ == other.int_;
        case Kind::Number:
            return number_ == other.number_;
        case Kind::String:
            return string_ == other.string_;
        case Kind::Array:
            return array_ == other.array_;
        case Kind::Object:
            return object_ == other.object_;
    }
    return false;
}

bool Json::asBool() const {
    if (kind_ != Kind::Bool) jsonError("Expected boolean");
    return bool_;
}

std::int64_t Json::asInt() const {
    // A Number is refused even when it is whole, such as 2.0.
    if (kind_ != Kind::Int) jsonError("Expected integer");
    return int_;
}

double Json::asNumber() const {
    // Integers are accepted too, but beyond 2^53 they may round: 9007199254740993 becomes
    // 9007199254740992.
    if (kind_ == Kind::Int) return static_cast<double>(int_);
    if (kind_ != Kind::Number) jsonError("Expected number");
    return number_;
}

const std::string& Json::asString() const {
    if (kind_ != Kind::String) jsonError("Expected string");
    return string_;
}

std::string& Json::asString() {
    if (kind_ != Kind::String) jsonError("Expected string");
    return string_;
}

const Json::Array& Json::asArray() const {
    if (kind_ != Kind::Array) jsonError("Expected array");
    return array_;
}

Json::Array& Json::asArray() {
    if (kind_ != Kind::Array) jsonError("Expected array");
    return array_;
}

const Json::Object& Json::asObject() const {
    if (kind_ != Kind::Object) jsonError("Expected object");
    return object_;
}

Json::Object& Json::asObject() {
    if (kind_ != Kind::Object) jsonError("Expected object");
    return object_;
}

const Json& Json::at(std::string_view key) const {
    const Object& members = asObject();
    auto it = members.find(key);
    if (it == members.end()) jsonError("Missing JSON property '" + std::string(key) + "'");
    return it->second;
}

// Reuses the const lookup. Casting const away is allowed because this overload runs only on a
// value that is not const.
Json& Json::at(std::string_view key) { return const_cast<Json&>(static_cast<const Json&>(*this).at(key)); }

// Answers false for a value that is no object, where at would throw.
bool Json::contains(std::string_view key) const { return kind_ == Kind::Object && object_.contains(key); }

namespace {

// The member a typed getter reads, or null when the getter falls back to its default.
const Json* optionalMember(const Json& value, std::string_view key) {
    if (value.kind() != Json::Kind::Object) return nullptr;
    const auto& members = value.asObject();
    auto it = members.find(key);
    return it == members.end() ? nullptr : &it->second;
}

}  // namespace

bool Json::getBool(std::string_view key, bool fallback) const {
    const Json* found = optionalMember(*this, key);
    // The fallback stands in for an absent member only. One that is present with another kind
    // throws, null included: getBool on a null member does not give the fallback.
    return found ? found->asBool() : fallback;
}

std::int64_t Json::getInt(std::string_view key, std::int64_t fallback) const {
    const Json* found = optionalMember(*this, key);
    return found ? found->asInt() : fallback;
}

std::string Json::getString(std::string_view key, std::string_view fallback) const {
    const Json* found = optionalMember(*this, key);
    return found ? found->asString() : std::string(fallback);
}

Json& Json::member(std::string_view key) {
    // A Null turns into an object on first use and an absent key is added as null, so
    // member("a").member("b") on a Null builds both levels. Other kinds throw in asObject.
    if (kind_ == Kind::Null) *this = Json(Object());
    return asObject()[key];
}

void Json::push(Json value) {
    if (kind_ == Kind::Null) *this = Json(Array());
    // The value was taken by value, so pushing a copy of one of this array's own elements still
    // works when the vector regrows.
    asArray().push_back(std::move(value));
}

}  // namespace korvel
