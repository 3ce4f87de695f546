// TODO: tests being written.
