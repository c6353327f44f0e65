namespace vel::web {}
