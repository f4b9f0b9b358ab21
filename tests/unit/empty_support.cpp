// Keeps the test support libraries non-empty before any helper file exists.
namespace { [[maybe_unused]] int emptySupport = 0; }
