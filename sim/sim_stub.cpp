// Keeps the driver library non-empty before its first file lands.
namespace quarn::sim { void stubAnchor() {} }
