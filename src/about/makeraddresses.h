#pragma once

// Where the maker of Folvex is found: the About box links to these addresses.
namespace MakerAddress {
inline constexpr char website[] = "https://folvex.harbelin.example";
inline constexpr char mail[] = "support@folvex.harbelin.example";
} // namespace MakerAddress
