// wzstjls: being written
