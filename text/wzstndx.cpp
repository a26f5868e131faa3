// wzstndx: being written
