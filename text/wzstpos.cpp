// wzstpos: being written
