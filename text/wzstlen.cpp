// wzstlen: being written
