#pragma once
// The JSON type of the whole host. Objects keep their keys in the order they were written, so
// answers and the files the host writes list their fields in the documented order.

#include <nlohmann/json.hpp>

namespace wavelorn {

using Json = nlohmann::ordered_json;

}  // namespace wavelorn
