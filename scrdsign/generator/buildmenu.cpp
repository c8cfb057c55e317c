// PLACEHOLDER: the expander lands with the generator work.
