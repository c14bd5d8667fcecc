// Placeholder so the library exists before its first source file lands.
// Delete once the folder has real sources.
namespace { [[maybe_unused]] int velm_placeholder_printing; }
